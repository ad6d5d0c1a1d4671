/*
 * Finds the home and desktop folders and hands the desktop path out through a fixed UTF-16 buffer.
 * Paths stay in the file system's own encoding until SHGetSpecialFolderPathW converts them.
 */
#include "shell/desktop_folder.h"

#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "shell/ShlObj.h"

namespace hapchigi::shell {

std::filesystem::path home_folder() {
    // A HOME that is set but empty counts as unset.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::optional<std::filesystem::path> desktop_folder() {
    // Qt reads XDG_DESKTOP_DIR from user-dirs.dirs, falling back to ~/Desktop.
    const auto location = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const std::filesystem::path folder = QFile::encodeName(location).toStdString();
    // With an error_code, a folder that is missing or cannot be examined gives false instead of an
    // exception.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return std::nullopt;
    // "/home/u/Desktop/" has an empty last component, so its parent, "/home/u/Desktop", is
    // returned.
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
    // Counted in UTF-16 units: 259 is the longest path that leaves room for the NUL in 260.
    if (path.size() >= MAX_PATH)
        return FALSE;
    std::copy(path.begin(), path.end(), pszPath);
    pszPath[path.size()] = u'\0';
    return TRUE;
}
