#pragma once

// The few Windows types and messages the program's window code is written against.
// Wide characters are UTF-16 here as on Windows, so they are char16_t, not wchar_t.

#include <cstdint>

class QWidget;

using BOOL = int;
using UINT = unsigned int;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPSTR = char*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
// A window is the widget that stands for it.
using HWND = QWidget*;
using HINSTANCE = void*;
using HANDLE = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef WINAPI
#define WINAPI
#endif

inline constexpr UINT MAX_PATH = 260;
inline constexpr UINT WM_DROPFILES = 0x0233;
inline constexpr WORD VK_BACK = 0x08;
inline constexpr WORD VK_RETURN = 0x0D;
inline constexpr WORD VK_UP = 0x26;
inline constexpr WORD VK_DOWN = 0x28;
inline constexpr WORD VK_INSERT = 0x2D;
inline constexpr WORD VK_DELETE = 0x2E;
// Letter keys are their capital letter's code ('O', 'V'), as on Windows.

// Delivers the message to the window's message dispatch and returns its result;
// 0 when the window takes no messages.
LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
