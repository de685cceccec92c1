// SPDX-License-Identifier: GPL-3.0-or-later
#include "titlebartheme.h"

#include <dwmapi.h>

namespace velmor::win32 {

TitleBarTheme readTitleBarTheme() {
    DWORD value = 0;
    DWORD size = sizeof value;
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) return TitleBarTheme::unchanged;
    return value == 0 ? TitleBarTheme::dark : TitleBarTheme::light;
}

TitleBarTheme applyTitleBarTheme(HWND window, SetWindowAttribute setAttribute) {
    const TitleBarTheme theme = readTitleBarTheme();
    if (theme == TitleBarTheme::unchanged) return theme;
    // The attribute is passed by address with its size, so it must be a four-byte BOOL, not a
    // bool.
    const BOOL dark = theme == TitleBarTheme::dark ? TRUE : FALSE;
    (setAttribute ? setAttribute : &DwmSetWindowAttribute)(window, immersiveDarkModeAttribute, &dark,
                                                           sizeof dark);
    return theme;
}

} // namespace velmor::win32
