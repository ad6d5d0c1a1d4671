#include "shell/desktop_folder.h"

#include <QFile>
#include <QString>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string>
#include <unistd.h>

#include "shell/ShlObj.h"

namespace hapchigi::shell {
namespace {

std::filesystem::path config_folder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    return home_folder() / ".config";
}

// The value of XDG_DESKTOP_DIR: a quoted path, absolute or starting with $HOME.
std::optional<std::filesystem::path> configured_desktop() {
    std::ifstream dirs(config_folder() / "user-dirs.dirs");
    const std::string key = "XDG_DESKTOP_DIR=";
    for (std::string line; std::getline(dirs, line);) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        const std::string home_variable = "$HOME";
        if (value.starts_with(home_variable))
            return std::filesystem::path(home_folder().native() +
                                         value.substr(home_variable.size()));
        if (value.starts_with('/'))
            return std::filesystem::path(value);
    }
    return std::nullopt;
}

} // namespace

std::filesystem::path home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::optional<std::filesystem::path> desktop_folder() {
    const auto folder = configured_desktop().value_or(home_folder() / "Desktop");
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return std::nullopt;
    auto normal = folder.lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path())
        normal = normal.parent_path(); // callers append "/name"
    return normal;
}

} // namespace hapchigi::shell

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR pszPath, int csidl, BOOL) {
    if (!pszPath)
        return FALSE;
    pszPath[0] = u'\0';
    if (csidl != CSIDL_DESKTOPDIRECTORY)
        return FALSE;
    const auto folder = hapchigi::shell::desktop_folder();
    if (!folder)
        return FALSE;
    const std::u16string path = QFile::decodeName(folder->native().c_str()).toStdU16String();
    if (path.size() >= MAX_PATH)
        return FALSE;
    std::copy(path.begin(), path.end(), pszPath);
    pszPath[path.size()] = u'\0';
    return TRUE;
}
