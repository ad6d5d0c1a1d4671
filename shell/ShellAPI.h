#pragma once

#include "shell/Windows.h"

// The files of one drop, from the moment it lands until DragFinish.
using HDROP = struct DropFiles*;

// Makes the window and every control on it take files dropped from the desktop's file
// manager; each drop then reaches the window as one WM_DROPFILES message whose WPARAM
// is the drop handle. While the window is disabled, drops are refused. FALSE stops it again.
void DragAcceptFiles(HWND hWnd, BOOL fAccept);
// iFile 0xFFFFFFFF: the number of files. lpszFile null: the length of name iFile in
// characters, without the terminating NUL. Otherwise copies at most cch - 1 characters
// and a NUL and returns the number copied. 0 for an index that names no file.
UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
void DragFinish(HDROP hDrop);
