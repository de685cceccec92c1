// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace velmor::win32 {

namespace {
// Windows of this class alive in the process; the class is registered while there are any.
int liveWindows = 0;
// Stays true when UnregisterClassW fails, so the next registerClass() goes on using the class that
// is still there.
bool classRegistered = false;

// Per-monitor DPI calls came with Windows 10 1607; looked up by name so earlier ones still start.
template <typename Fn> Fn user32Call(const char* name) {
    // Null when user32.dll does not export the name, so callers test the result before calling it.
    return reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// The DPI the window is drawn at; the system DPI before Windows 10 1607.
unsigned windowDpi(HWND window) {
    using DpiForWindowFn = UINT(WINAPI*)(HWND);
    // GetDpiForWindow gives 0 for an invalid window; that case also falls through to the system
    // DPI.
    if (const auto dpiOf = user32Call<DpiForWindowFn>("GetDpiForWindow"))
        if (const UINT dpi = dpiOf(window)) return dpi;
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? unsigned(dpi) : defaultDpi;
}

// The window size that gives window a client area of client (its frame at its monitor's DPI).
SIZE frameFor(HWND window, SIZE client) {
    RECT r{0, 0, client.cx, client.cy};
    // The style is read from the live window, so in full screen, where the frame bits are cleared,
    // the result has no borders.
    const auto style = DWORD(GetWindowLongW(window, GWL_STYLE));
    const auto exStyle = DWORD(GetWindowLongW(window, GWL_EXSTYLE));
    using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    const auto adjust = user32Call<AdjustForDpiFn>("AdjustWindowRectExForDpi");
    if (!(adjust && adjust(&r, style, FALSE, exStyle, windowDpi(window))))
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    // Left and top are negative after the adjustment, so the size is the difference. With borders
    // of 8 and a top of 31, a client of 800 x 600 becomes {-8, -31, 808, 608} and gives 816 x 639.
    return {r.right - r.left, r.bottom - r.top};
}

SIZE scaled(HWND window, SIZE logical) {
    const WindowRect r = scaleForDpi({0, 0, int(logical.cx), int(logical.cy)}, windowDpi(window));
    return {r.width, r.height};
}

MONITORINFO monitorOf(HWND window) {
    MONITORINFO info{};
    // GetMonitorInfoW fails unless cbSize is set. The nearest-monitor flag gives a monitor even
    // for a window that lies off every screen.
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return info;
}

SIZE clientSize(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}
} // namespace

MainWindow::MainWindow(HINSTANCE instance, EngineFactory makeEngine, SetWindowAttribute setAttribute)
    : instance_(instance)
    , makeEngine_(std::move(makeEngine))
    , setAttribute_(setAttribute) {}

MainWindow::~MainWindow() {
    destroy();
}

void MainWindow::destroy() {
    // DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns, so window_ is null and
    // liveWindows already lowered when the next check runs.
    if (window_) DestroyWindow(window_);
    // A class cannot be unregistered while a window of it is being destroyed: done once that is over.
    if (liveWindows == 0 && classRegistered) classRegistered = !UnregisterClassW(className, instance_);
}

bool MainWindow::registerClass() {
    // The class is shared: a second MainWindow uses the one registered by the first.
    if (classRegistered) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &MainWindow::procedure;
    wc.hInstance = instance_;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(iconResource));
    wc.hbrBackground = CreateSolidBrush(background); // the class owns it: freed with the class
    wc.lpszClassName = className;
    classRegistered = RegisterClassExW(&wc) != 0;
    // The class takes the brush over only when registration succeeds; otherwise it has to be freed
    // here.
    if (!classRegistered) DeleteObject(wc.hbrBackground);
    return classRegistered;
}

bool MainWindow::create() {
    // A repeated call replaces the window: the old engine is shut down through WM_DESTROY before a
    // new one is made.
    destroy();
    if (!registerClass()) return false;
    const POINT origin{logicalFrame.x, logicalFrame.y};
    // There is no HWND to ask yet, so the DPI comes from the monitor at the frame's origin.
    const WindowRect frame = scaleForDpi(logicalFrame, monitorDpi(origin));
    // Not visible yet: the engine shows the window with its first frame.
    HWND window = CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, frame.x, frame.y, frame.width,
                                  frame.height, nullptr, nullptr, instance_, this);
    if (!window) return false;
    applyTitleBarTheme(window, setAttribute_);
    engine_ = makeEngine_ ? makeEngine_() : nullptr;
    // Messages sent during CreateWindowExW found engine_ null, so the engine learns its first size
    // here.
    if (!engine_ || !engine_->start(window, clientSize(window))) {
        std::fputs("Failed to create view controller.\n", stderr);
        std::fflush(stderr);
        // Dropped before the window, so that WM_DESTROY finds no engine and does not call
        // shutdown() on one that failed to start.
        engine_.reset();
        destroy();
        return false;
    }
    return true;
}

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // lpCreateParams is the this pointer that create() passed to CreateWindowExW.
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
        ++liveWindows;
        self->nonClientDpiScaling_ = enableNonClientDpiScaling(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Null before WM_NCCREATE, since WM_GETMINMAXINFO arrives earlier, and again after
    // WM_NCDESTROY; such messages get the default handling.
    if (auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->handle(window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MainWindow::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A value from the engine is the final answer: the switch below and DefWindowProcW are then
    // skipped.
    if (engine_)
        if (const auto consumed = engine_->handleMessage(window, message, wParam, lParam)) return *consumed;
    switch (message) {
    case WM_FONTCHANGE:
        if (engine_) engine_->reloadSystemFonts();
        break;
    case WM_DESTROY:
        // Cleared before the engine shuts down, so window requests made during the shutdown do
        // nothing. The engine goes here, while the HWND still exists.
        window_ = nullptr;
        fullScreen_ = false;
        onCloseRequest_ = nullptr; // a window made again belongs to a new start
        if (engine_) engine_->shutdown();
        engine_.reset();
        if (quitOnClose_) PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        // The last message of the window: unlinking the object keeps procedure() from reaching it
        // through this HWND again.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        --liveWindows;
        break;
    case WM_DPICHANGED: {
        if (fullScreen_) {
            // Full screen stays on the whole of the monitor it is now on.
            const RECT screen = monitorOf(window).rcMonitor;
            SetWindowPos(window, nullptr, screen.left, screen.top, screen.right - screen.left,
                         screen.bottom - screen.top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        // The system's rectangle for the new DPI, taken unchanged so that the window keeps its
        // apparent size.
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (engine_) engine_->resize(clientSize(window));
        return 0;
    case WM_CLOSE:
        if (onCloseRequest_) {
            // The application closes the window itself once it has cleaned up.
            const auto request = onCloseRequest_;
            request();
            return 0;
        }
        // Without a callback, DefWindowProcW destroys the window.
        break;
    case WM_GETMINMAXINFO:
        if (engine_ || minimumClient_.cx > 0 || minimumClient_.cy > 0) {
            const SIZE own = scaled(window, minimumClient_);
            const SIZE engine = engine_ ? engine_->minimumClientSize() : SIZE{};
            // The larger value wins on each axis: 800 x 600 here and 1000 x 500 from the engine
            // give 1000 x 600. Only the window's own minimum is scaled; the engine's is used as
            // physical pixels.
            const SIZE minimum{std::max(own.cx, engine.cx), std::max(own.cy, engine.cy)};
            if (minimum.cx > 0 || minimum.cy > 0) {
                const SIZE frame = frameFor(window, minimum);
                auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
                // The system has already filled in its own limit, which is raised here but never
                // lowered.
                info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, LONG(frame.cx));
                info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, LONG(frame.cy));
                return 0;
            }
        }
        break;
    case WM_ACTIVATE:
        // Returning 0 skips DefWindowProcW, which would give the keyboard focus to the frame
        // instead of the engine's view.
        if (engine_) engine_->focus();
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyTitleBarTheme(window, setAttribute_);
        return 0;
    case WM_SETTINGCHANGE:
        // Switching between light and dark app mode is announced this way, not always as a
        // colourisation change.
        if (lParam && std::wstring_view(reinterpret_cast<const wchar_t*>(lParam)) == L"ImmersiveColorSet")
            applyTitleBarTheme(window, setAttribute_);
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void MainWindow::setClientSize(SIZE logical) {
    if (!window_) return;
    // Full screen has to end first: frameFor() needs the framed style, and leaving later would put
    // the saved placement back over the new size.
    if (fullScreen_) setFullScreen(false);
    const SIZE frame = frameFor(window_, scaled(window_, logical));
    SetWindowPos(window_, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::centre() {
    if (!window_ || fullScreen_) return;
    const RECT work = monitorOf(window_).rcWork;
    RECT frame{};
    GetWindowRect(window_, &frame);
    const LONG width = frame.right - frame.left;
    const LONG height = frame.bottom - frame.top;
    // A work area 1920 wide and a frame of 1280 put the left edge 320 in. A frame larger than the
    // work area gets a negative offset and overhangs equally on both sides.
    SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::setMinimumClientSize(SIZE logical) {
    // Kept even without a window; one made later meets it in WM_GETMINMAXINFO.
    minimumClient_ = logical;
    if (!window_ || fullScreen_ || IsZoomed(window_)) return;
    // A window already smaller grows to the new minimum.
    RECT client{};
    GetClientRect(window_, &client);
    const SIZE minimum = scaled(window_, logical);
    if (client.right < minimum.cx || client.bottom < minimum.cy) {
        // Only the axis that is too small grows: a client of 700 x 900 with a minimum of 800 x 600
        // becomes 800 x 900.
        const SIZE frame =
            frameFor(window_, {std::max(client.right, minimum.cx), std::max(client.bottom, minimum.cy)});
        SetWindowPos(window_, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void MainWindow::setTitle(const std::wstring& text) {
    if (window_) SetWindowTextW(window_, text.c_str());
}

void MainWindow::show() {
    if (!window_) return;
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    if (engine_) engine_->focus();
}

void MainWindow::hide() {
    if (window_) ShowWindow(window_, SW_HIDE);
}

void MainWindow::setFullScreen(bool on) {
    if (!window_ || on == fullScreen_) return;
    if (on) {
        // Style and placement are saved before anything changes. The placement holds the normal
        // rectangle and whether the window was maximised, so both come back on leaving.
        windowedStyle_ = GetWindowLongW(window_, GWL_STYLE);
        windowedPlacement_ = {};
        windowedPlacement_.length = sizeof windowedPlacement_;
        GetWindowPlacement(window_, &windowedPlacement_);
        const RECT screen = monitorOf(window_).rcMonitor;
        // Set before the calls below, which can send messages such as WM_DPICHANGED at once;
        // handle() must already see the new state.
        fullScreen_ = true;
        // Only the frame bits are swapped for WS_POPUP; others, such as WS_VISIBLE, stay.
        SetWindowLongW(window_, GWL_STYLE, (windowedStyle_ & ~LONG(WS_OVERLAPPEDWINDOW)) | LONG(WS_POPUP));
        SetWindowPos(window_, HWND_TOP, screen.left, screen.top, screen.right - screen.left,
                     screen.bottom - screen.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else {
        fullScreen_ = false;
        SetWindowLongW(window_, GWL_STYLE, windowedStyle_);
        SetWindowPlacement(window_, &windowedPlacement_);
        // Moves and sizes nothing: SWP_FRAMECHANGED makes the system work out the frame again
        // after the style change.
        SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
}

void MainWindow::restore() {
    if (!window_) return;
    // First, because leaving full screen can bring back a maximised placement, which the next
    // check then undoes.
    setFullScreen(false);
    if (IsZoomed(window_) || IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
}

// Unlike destroy(), this leaves the class registered, so it can run inside a message of the
// window, such as the close callback.
void MainWindow::destroyWindow() {
    if (window_) DestroyWindow(window_);
}

} // namespace velmor::win32
