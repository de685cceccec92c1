// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

namespace velmor::win32 {

enum class TitleBarTheme { dark, light, unchanged };

// The desktop window manager's attribute call (DwmSetWindowAttribute's shape).
using SetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// Attribute 20: the immersive dark title bar (Windows 10 20H1 and later).
inline constexpr DWORD immersiveDarkModeAttribute = 20;

// The user's app mode from "AppsUseLightTheme": 0 → dark, any other value → light; a value that
// cannot be read (missing, not a 32-bit number) → unchanged.
TitleBarTheme readTitleBarTheme();

// Reads the app mode and switches the window's dark title bar to it; leaves the window alone when
// the mode is unknown. setAttribute null means the window manager's own call. Returns what was read.
TitleBarTheme applyTitleBarTheme(HWND window, SetWindowAttribute setAttribute = nullptr);

} // namespace velmor::win32
