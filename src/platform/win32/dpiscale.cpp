// SPDX-License-Identifier: GPL-3.0-or-later
#include "dpiscale.h"

#include <cstdint>

namespace velmor::win32 {

namespace {
// Scales window rectangles to a DPI and reaches newer Windows DPI functions by name at run time,
// with a fallback where they are missing. The product is taken in 64 bits so that it cannot
// overflow before the division: 801 at 120 DPI is 96120 / 96, which gives 1001.
int scaled(int value, unsigned dpi) {
    return int(std::int64_t(value) * std::int64_t(dpi) / std::int64_t(defaultDpi));
}
} // namespace

WindowRect scaleForDpi(WindowRect logical, unsigned dpi) {
    return {scaled(logical.x, dpi), scaled(logical.y, dpi), scaled(logical.width, dpi),
            scaled(logical.height, dpi)};
}

unsigned monitorDpi(POINT point) {
    const HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    // shcore.dll is loaded by the shell anyway; looked up by name so the program starts without it.
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
        const auto get = reinterpret_cast<GetDpiForMonitorFn>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT x = 0;
        UINT y = 0;
        // A missing function, a failed call or a DPI of zero all lead to the fallback below.
        const bool ok = get && monitor && SUCCEEDED(get(monitor, 0 /* effective DPI */, &x, &y)) && x > 0;
        FreeLibrary(shcore);
        if (ok) return x;
    }
    // The fallback asks for the whole screen's DPI, whatever the point.
    unsigned dpi = defaultDpi;
    if (HDC screen = GetDC(nullptr)) {
        const int pixels = GetDeviceCaps(screen, LOGPIXELSX);
        if (pixels > 0) dpi = unsigned(pixels);
        ReleaseDC(nullptr, screen);
    }
    return dpi;
}

bool enableNonClientDpiScaling(HWND window) {
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32) return false;
    using EnableFn = BOOL(WINAPI*)(HWND);
    const auto enable = reinterpret_cast<EnableFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    // The call has to be finished before the library is released, as the pointer leads into it.
    const bool done = enable && enable(window);
    FreeLibrary(user32);
    return done;
}

} // namespace velmor::win32
