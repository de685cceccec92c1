// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

namespace velmor::win32 {

inline constexpr unsigned defaultDpi = 96;

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

// Logical pixels to device pixels at dpi: each value × dpi / 96, truncated.
WindowRect scaleForDpi(WindowRect logical, unsigned dpi);

// DPI of the monitor nearest to point (logical and device pixels agree at the origin of a
// per-monitor aware process); 96 when the system cannot say.
unsigned monitorDpi(POINT point);

// Lets the title bar and borders follow the monitor's DPI, when User32.dll offers the call (Windows
// 10 1607 and later). Call while handling WM_NCCREATE. False when the call is missing or failed.
bool enableNonClientDpiScaling(HWND window);

} // namespace velmor::win32
