#pragma once

#include <filesystem>
#include <optional>

namespace hapchigi::shell {

// The user's home folder: $HOME, else the password database's entry.
std::filesystem::path home_folder();

// The user's desktop folder as the desktop names it (through Qt): XDG_DESKTOP_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset), else ~/Desktop. Empty when that
// folder does not exist.
std::optional<std::filesystem::path> desktop_folder();

} // namespace hapchigi::shell
