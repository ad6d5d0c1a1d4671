#pragma once

#include "shell/Windows.h"

// The clipboard of the desktop, as far as the program reads it: files copied in a file
// manager come as CF_HDROP, the same drop handle a drop of those files gives.
inline constexpr UINT CF_HDROP = 15;

// Takes hold of what is on the clipboard now, until CloseClipboard.
BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
// The clipboard's own handle, valid until CloseClipboard: not to be passed to DragFinish.
// Null when the clipboard holds nothing in that format.
HANDLE GetClipboardData(UINT uFormat);
