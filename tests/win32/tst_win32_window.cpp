// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: DPI scaling, how it is created, and how it answers its messages.
// Argument: the DPI the wine prefix was set to (its monitor's DPI).

#include "check.h"
#include "dpiscale.h"
#include "fakeengine.h"
#include "mainwindow.h"

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace velmor::win32;
using velmor::test::context;
using velmor::test::RecordingEngine;

namespace {

std::string show(const WindowRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

WindowRect windowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

bool called(const RecordingEngine::Log& log, const char* what) {
    return std::find(log.calls.begin(), log.calls.end(), what) != log.calls.end();
}

void arithmetic() {
    struct Row {
        unsigned dpi;
        WindowRect expected;
    } const rows[] = {
        {96, {10, 10, 1280, 800}},   {120, {12, 12, 1600, 1000}}, {144, {15, 15, 1920, 1200}},
        {168, {17, 17, 2240, 1400}}, {192, {20, 20, 2560, 1600}}, {288, {30, 30, 3840, 2400}},
    };
    for (const Row& row : rows) {
        context = "dpi " + std::to_string(row.dpi);
        const WindowRect scaled = scaleForDpi(MainWindow::logicalFrame, row.dpi);
        CHECK_EQ(show(scaled), show(row.expected));
    }
    context = "truncation";
    CHECK_EQ(show(scaleForDpi({1, 3, 5, 7}, 144)), std::string("1,4 7x10"));
    context.clear();
}

void creation(unsigned dpi) {
    CHECK_EQ(monitorDpi({10, 10}), dpi);
    RecordingEngine::Log log;
    MainWindow main(GetModuleHandleW(nullptr), [&] { return std::make_unique<RecordingEngine>(log); });
    CHECK(main.create());
    HWND window = main.handle();
    CHECK(window != nullptr);
    if (!window) return;

    CHECK_EQ(show(windowRect(window)), show(scaleForDpi(MainWindow::logicalFrame, dpi)));
    CHECK(!IsWindowVisible(window));
    CHECK(!log.parentVisibleAtStart);
    CHECK(log.parent == window);
    wchar_t title[32] = {};
    GetWindowTextW(window, title, 32);
    CHECK(std::wstring(title) == L"Velmor");
    CHECK_EQ(GetWindowLongW(window, GWL_STYLE) & LONG(WS_OVERLAPPEDWINDOW), LONG(WS_OVERLAPPEDWINDOW));
    CHECK_EQ(GetClassLongW(window, GCL_STYLE) & (CS_HREDRAW | CS_VREDRAW), DWORD(CS_HREDRAW | CS_VREDRAW));
    CHECK(GetClassLongPtrW(window, GCLP_HICON) != 0); // resource 101 of this program
    LOGBRUSH brush{};
    CHECK(GetObjectW(reinterpret_cast<HGDIOBJ>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND)), sizeof brush,
                     &brush));
    CHECK_EQ(brush.lbColor, RGB(0x0B, 0x0B, 0x0F));
    CHECK(GetClassLongPtrW(window, GCLP_HCURSOR) == ULONG_PTR(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512))));

    RECT client{};
    GetClientRect(window, &client);
    CHECK_EQ(log.startSize.cx, client.right);
    CHECK_EQ(log.startSize.cy, client.bottom);

    // Size change: the view follows the client area.
    SetWindowPos(window, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(window, &client);
    CHECK(called(log, "resize"));
    CHECK_EQ(log.lastSize.cx, client.right);
    CHECK_EQ(log.lastSize.cy, client.bottom);

    // Moved to a monitor of another DPI: the window takes the rectangle the system suggests.
    RECT suggested{40, 50, 40 + 2560, 50 + 1600};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    CHECK_EQ(show(windowRect(window)), std::string("40,50 2560x1600"));

    log.calls.clear();
    SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
    CHECK(called(log, "focus"));
    SendMessageW(window, WM_FONTCHANGE, 0, 0);
    CHECK(called(log, "fonts"));
    log.consumedMessage = WM_APP + 7;
    CHECK_EQ(SendMessageW(window, WM_APP + 7, 0, 0), LRESULT(42));

    // The user's resizing stops at the application's minimum client area (900 x 600 at 150 %).
    MINMAXINFO limits{};
    log.minimum = {1350, 900};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    RECT outer{}, inner{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    const LONG frameX = (outer.right - outer.left) - inner.right;
    const LONG frameY = (outer.bottom - outer.top) - inner.bottom;
    CHECK_EQ(limits.ptMinTrackSize.x, 1350 + frameX);
    CHECK_EQ(limits.ptMinTrackSize.y, 900 + frameY);
    // The system fills in its own minimum before asking; a smaller one leaves it as it is.
    log.minimum = {1, 1};
    limits = {};
    limits.ptMinTrackSize = {136, 39};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    CHECK_EQ(limits.ptMinTrackSize.x, 136L);
    CHECK_EQ(limits.ptMinTrackSize.y, 39L);
    log.minimum = {};

    // A second creation replaces the first window and its engine.
    log.calls.clear();
    CHECK(main.create());
    CHECK(!IsWindow(window));
    CHECK(IsWindow(main.handle()));
    CHECK(called(log, "shutdown"));
    CHECK(called(log, "start"));
}

bool classRegistered() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    return GetClassInfoExW(GetModuleHandleW(nullptr), MainWindow::className, &wc) != 0;
}

bool quitPosted() {
    MSG message;
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

void closing() {
    RecordingEngine::Log log;
    {
        MainWindow main(GetModuleHandleW(nullptr), [&] { return std::make_unique<RecordingEngine>(log); });
        CHECK(main.create());
        main.setQuitOnClose(true);
        CHECK(classRegistered());
        CHECK(!quitPosted());
        DestroyWindow(main.handle());
        CHECK(main.handle() == nullptr);
        CHECK(called(log, "shutdown"));
        CHECK(quitPosted());
    }
    CHECK(!classRegistered());

    // Without quit-on-close the loop goes on.
    MainWindow quiet(GetModuleHandleW(nullptr), [&] { return std::make_unique<RecordingEngine>(log); });
    CHECK(quiet.create());
    DestroyWindow(quiet.handle());
    CHECK(!quitPosted());
}

void engineMissing() {
    struct Row {
        const char* name;
        bool haveEngine;
    } const rows[] = {{"engine cannot start", true}, {"no engine", false}};
    for (const Row& row : rows) {
        context = row.name;
        RecordingEngine::Log log;
        log.startResult = false;
        MainWindow main(GetModuleHandleW(nullptr), [&]() -> std::unique_ptr<EngineHost> {
            if (!row.haveEngine) return nullptr;
            return std::make_unique<RecordingEngine>(log);
        });
        CHECK(!main.create());
        CHECK(main.handle() == nullptr);
        CHECK(FindWindowW(MainWindow::className, nullptr) == nullptr);
        CHECK(!classRegistered());
    }
    context.clear();
}

SIZE clientOf(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// What the application asks of its window: size, centring, minimum, title, full screen and back,
// close requests routed to it, and the destroy that ends the loop. Logical sizes at 150 %.
void applicationRequests(unsigned dpi) {
    const auto device = [dpi](int logical) { return LONG(logical * int(dpi) / 96); };
    RecordingEngine::Log log;
    MainWindow main(GetModuleHandleW(nullptr), [&] { return std::make_unique<RecordingEngine>(log); });
    CHECK(main.create());
    HWND window = main.handle();
    if (!window) return;
    main.setQuitOnClose(true);

    main.setClientSize({1280, 800});
    CHECK_EQ(clientOf(window).cx, device(1280));
    CHECK_EQ(clientOf(window).cy, device(800));
    main.centre();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    const WindowRect frame = windowRect(window);
    CHECK(std::abs((frame.x + frame.width / 2) - LONG(work.left + work.right) / 2) <= 1);
    CHECK(std::abs((frame.y + frame.height / 2) - LONG(work.top + work.bottom) / 2) <= 1);
    main.setTitle(L"Velmor — Çalma");
    wchar_t title[32] = {};
    GetWindowTextW(window, title, 32);
    CHECK(std::wstring(title) == L"Velmor — Çalma");

    // The minimum: the user's resizing stops there, and a smaller window grows to it.
    SetWindowPos(window, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    main.setMinimumClientSize({900, 600});
    CHECK(clientOf(window).cx >= device(900));
    CHECK(clientOf(window).cy >= device(600));
    MINMAXINFO limits{};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    const WindowRect outer = windowRect(window);
    CHECK_EQ(limits.ptMinTrackSize.x, device(900) + (outer.width - clientOf(window).cx));
    CHECK_EQ(limits.ptMinTrackSize.y, device(600) + (outer.height - clientOf(window).cy));
    // The larger of the application's and the engine's minimum holds.
    log.minimum = {device(1000), 10};
    limits = {};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    CHECK_EQ(limits.ptMinTrackSize.x, device(1000) + (outer.width - clientOf(window).cx));
    CHECK_EQ(limits.ptMinTrackSize.y, device(600) + (outer.height - clientOf(window).cy));
    log.minimum = {};

    main.setClientSize({1280, 800});
    main.show();
    CHECK(IsWindowVisible(window));
    const WindowRect windowed = windowRect(window);

    // Full screen: no frame, the whole monitor; back: the frame where it was.
    CHECK(!main.isFullScreen());
    main.setFullScreen(true);
    CHECK(main.isFullScreen());
    CHECK_EQ(GetWindowLongW(window, GWL_STYLE) & LONG(WS_CAPTION | WS_THICKFRAME), 0L);
    const RECT screen = monitor.rcMonitor;
    CHECK_EQ(show(windowRect(window)),
             show(WindowRect{int(screen.left), int(screen.top), int(screen.right - screen.left),
                             int(screen.bottom - screen.top)}));
    CHECK_EQ(log.lastSize.cx, LONG(screen.right - screen.left));
    // A DPI change in full screen keeps the monitor covered instead of taking the suggested frame.
    RECT suggested{40, 50, 40 + 800, 50 + 600};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    CHECK_EQ(windowRect(window).width, int(screen.right - screen.left));
    main.setFullScreen(true); // asked twice: the windowed place is not overwritten
    main.restore();
    CHECK(!main.isFullScreen());
    CHECK_EQ(GetWindowLongW(window, GWL_STYLE) & LONG(WS_OVERLAPPEDWINDOW), LONG(WS_OVERLAPPEDWINDOW));
    CHECK_EQ(show(windowRect(window)), show(windowed));
    // Maximised is left as well.
    ShowWindow(window, SW_MAXIMIZE);
    main.restore();
    CHECK(!IsZoomed(window));

    // Close requests go to the application and the window stays; its destroy ends the loop.
    int requests = 0;
    main.preventClose([&] { ++requests; });
    SendMessageW(window, WM_CLOSE, 0, 0);
    SendMessageW(window, WM_CLOSE, 0, 0);
    CHECK_EQ(requests, 2);
    CHECK(IsWindow(window));
    CHECK(!quitPosted());
    main.hide();
    CHECK(!IsWindowVisible(window));
    main.destroyWindow();
    CHECK(!IsWindow(window));
    CHECK(main.handle() == nullptr);
    CHECK(called(log, "shutdown"));
    CHECK(quitPosted());
    // Without a window the requests do nothing.
    main.setClientSize({100, 100});
    main.setFullScreen(true);
    CHECK(!main.isFullScreen());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return velmor::test::skip("usage: tst_win32_window DPI");
    arithmetic();
    creation(unsigned(std::atoi(argv[1])));
    closing();
    engineMissing();
    applicationRequests(unsigned(std::atoi(argv[1])));
    return velmor::test::finish("tst_win32_window");
}
