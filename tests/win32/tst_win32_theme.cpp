// SPDX-License-Identifier: GPL-3.0-or-later
// The title-bar theme follows "AppsUseLightTheme" in this (test-only) wine prefix's registry: at
// creation and on a colourisation change. The window manager call is recorded, as wine's keeps
// no attribute to read back.

#include "check.h"
#include "fakeengine.h"
#include "mainwindow.h"
#include "titlebartheme.h"

#include <vector>

using namespace velmor::win32;
using velmor::test::context;

namespace {

constexpr wchar_t personalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t valueName[] = L"AppsUseLightTheme";

struct AttributeCall {
    HWND window;
    DWORD attribute;
    BOOL value;
    DWORD size;
};
// Shared by the tests below: recordAttribute appends to it, and a test clears it before the step
// whose calls it counts.
std::vector<AttributeCall> calls;

// Stands in for the window manager call. The value is read out during the call, as the pointer
// belongs to the caller. A size other than BOOL's is recorded as -1, which matches neither TRUE
// nor FALSE.
HRESULT WINAPI recordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    calls.push_back({window, attribute, size == sizeof(BOOL) ? *static_cast<const BOOL*>(value) : -1, size});
    return S_OK;
}

enum class Stored { none, dword, text, qword };

void store(Stored kind, DWORD value) {
    // Deleting first keeps an earlier row's value from leaking into this one. For Stored::none it
    // is the whole job, and the error for a value that is already absent is ignored.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, personalize, valueName);
    if (kind == Stored::dword) {
        RegSetKeyValueW(HKEY_CURRENT_USER, personalize, valueName, REG_DWORD, &value, sizeof value);
    } else if (kind == Stored::text) {
        // With its closing zero this text takes 4 bytes, the same as a DWORD, so a reader has to
        // look at the type and not just the size to turn it down.
        const wchar_t text[] = L"0";
        RegSetKeyValueW(HKEY_CURRENT_USER, personalize, valueName, REG_SZ, text, sizeof text);
    } else if (kind == Stored::qword) {
        // Widened first so that the 8 bytes REG_QWORD needs really exist.
        const unsigned long long wide = value;
        RegSetKeyValueW(HKEY_CURRENT_USER, personalize, valueName, REG_QWORD, &wide, sizeof wide);
    }
}

// Used by both reading and applying, so a new row is tested as a registry read and as a window
// manager call.
struct Row {
    const char* name;
    Stored kind;
    DWORD value;
    TitleBarTheme expected;
} const rows[] = {
    {"0 is dark", Stored::dword, 0, TitleBarTheme::dark},
    {"1 is light", Stored::dword, 1, TitleBarTheme::light},
    {"any other number is light", Stored::dword, 7, TitleBarTheme::light},
    {"missing", Stored::none, 0, TitleBarTheme::unchanged},
    {"text instead of a number", Stored::text, 0, TitleBarTheme::unchanged},
    {"64-bit number", Stored::qword, 0, TitleBarTheme::unchanged},
};

void reading() {
    for (const Row& row : rows) {
        context = row.name;
        store(row.kind, row.value);
        CHECK_EQ(readTitleBarTheme(), row.expected);
    }
    context.clear();
}

void applying() {
    // A plain system-class window, so applyTitleBarTheme is tested apart from MainWindow and its
    // message handling.
    HWND window = CreateWindowExW(0, L"STATIC", L"theme", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    CHECK(window != nullptr);
    for (const Row& row : rows) {
        context = row.name;
        store(row.kind, row.value);
        calls.clear();
        CHECK_EQ(applyTitleBarTheme(window, &recordAttribute), row.expected);
        // An unusable setting must cause no call at all, not a call with some default.
        if (row.expected == TitleBarTheme::unchanged) {
            CHECK_EQ(calls.size(), 0u);
            continue;
        }
        CHECK_EQ(calls.size(), 1u);
        if (calls.empty()) continue;
        CHECK(calls[0].window == window);
        CHECK_EQ(calls[0].attribute, 20ul);
        CHECK_EQ(calls[0].size, DWORD(sizeof(BOOL)));
        // The sense is inverted between the two sides: a stored 0 must arrive as TRUE (dark), a
        // stored 1 or 7 as FALSE.
        CHECK_EQ(calls[0].value, row.expected == TitleBarTheme::dark ? TRUE : FALSE);
    }
    context.clear();
    DestroyWindow(window);
}

// The main window applies the theme when it is made, on every colourisation change and when the
// app mode changes.
void followsChanges() {
    // Declared before the window because the engines it makes hold on to this log; locals are
    // destroyed in reverse order, so the window goes first.
    velmor::test::RecordingEngine::Log log;
    store(Stored::dword, 1);
    calls.clear();
    MainWindow main(
        GetModuleHandleW(nullptr), [&] { return std::make_unique<velmor::test::RecordingEngine>(log); },
        &recordAttribute);
    CHECK(main.create());
    // The calls are not cleared from here on, so the expected count runs on through the steps: 1
    // after creation, then 2, then 3, where it stays.
    CHECK_EQ(calls.size(), 1u);
    if (!calls.empty()) CHECK_EQ(calls.back().value, FALSE);

    store(Stored::dword, 0);
    // SendMessageW returns after the window has handled the message, so the count can be checked
    // at once.
    SendMessageW(main.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    CHECK_EQ(calls.size(), 2u);
    if (calls.size() == 2) {
        CHECK(calls.back().window == main.handle());
        CHECK_EQ(calls.back().value, TRUE);
    }

    // The app mode switched back, announced as a setting change.
    store(Stored::dword, 1);
    SendMessageW(main.handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
    CHECK_EQ(calls.size(), 3u);
    if (calls.size() == 3) CHECK_EQ(calls.back().value, FALSE);
    // Other settings leave the bar alone.
    store(Stored::dword, 0);
    // The stored value is now dark while the bar was last set light, so a wrong reaction would
    // show up as a fourth call. The second message carries a null string, which the handler has to
    // cope with.
    SendMessageW(main.handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
    SendMessageW(main.handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    CHECK_EQ(calls.size(), 3u);

    // The value gone: the bar keeps what it has.
    store(Stored::none, 0);
    SendMessageW(main.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    SendMessageW(main.handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
    CHECK_EQ(calls.size(), 3u);
}

} // namespace

int main() {
    reading();
    applying();
    followsChanges();
    // Removes the value again, so the prefix is not left with a theme set by this run.
    store(Stored::none, 0);
    return velmor::test::finish("tst_win32_theme");
}
