#pragma once

#include "shell/Windows.h"

inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;

// Writes the folder's path into pszPath, which holds MAX_PATH characters. FALSE, with an
// empty buffer, when the folder is unknown, does not exist, or its path does not fit;
// folders are never created here, whatever fCreate says.
BOOL SHGetSpecialFolderPathW(HWND hwndOwner, LPWSTR pszPath, int csidl, BOOL fCreate);
