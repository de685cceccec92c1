#include "mainwindow.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace velmor::win32 {

namespace {
// Windows of this class alive in the process; the class is registered while there are any.
int liveWindows = 0;
bool classRegistered = false;

// The window size that gives window a client area of client (its frame at its monitor's DPI).
SIZE frameFor(HWND window, SIZE client) {
    RECT r{0, 0, client.cx, client.cy};
    const auto style = DWORD(GetWindowLongW(window, GWL_STYLE));
    const auto exStyle = DWORD(GetWindowLongW(window, GWL_EXSTYLE));
    // Per-monitor frames came with Windows 10 1607; looked up by name so earlier ones still start.
    using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    using DpiForWindowFn = UINT(WINAPI*)(HWND);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto adjust = reinterpret_cast<AdjustForDpiFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "AdjustWindowRectExForDpi")));
    const auto dpiOf =
        reinterpret_cast<DpiForWindowFn>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
    if (!(adjust && dpiOf && adjust(&r, style, FALSE, exStyle, dpiOf(window))))
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return {r.right - r.left, r.bottom - r.top};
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
    if (window_) DestroyWindow(window_);
    // A class cannot be unregistered while a window of it is being destroyed: done once that is over.
    if (liveWindows == 0 && classRegistered) classRegistered = !UnregisterClassW(className, instance_);
}

bool MainWindow::registerClass() {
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
    if (!classRegistered) DeleteObject(wc.hbrBackground);
    return classRegistered;
}

bool MainWindow::create() {
    destroy();
    if (!registerClass()) return false;
    const POINT origin{logicalFrame.x, logicalFrame.y};
    const WindowRect frame = scaleForDpi(logicalFrame, monitorDpi(origin));
    // Not visible yet: the engine shows the window with its first frame.
    HWND window = CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, frame.x, frame.y, frame.width,
                                  frame.height, nullptr, nullptr, instance_, this);
    if (!window) return false;
    applyTitleBarTheme(window, setAttribute_);
    engine_ = makeEngine_ ? makeEngine_() : nullptr;
    if (!engine_ || !engine_->start(window, clientSize(window))) {
        std::fputs("Failed to create view controller.\n", stderr);
        std::fflush(stderr);
        engine_.reset();
        destroy();
        return false;
    }
    return true;
}

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
        ++liveWindows;
        self->nonClientDpiScaling_ = enableNonClientDpiScaling(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->handle(window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MainWindow::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (engine_)
        if (const auto consumed = engine_->handleMessage(window, message, wParam, lParam)) return *consumed;
    switch (message) {
    case WM_FONTCHANGE:
        if (engine_) engine_->reloadSystemFonts();
        break;
    case WM_DESTROY:
        window_ = nullptr;
        if (engine_) engine_->shutdown();
        engine_.reset();
        if (quitOnClose_) PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        --liveWindows;
        break;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (engine_) engine_->resize(clientSize(window));
        return 0;
    case WM_GETMINMAXINFO:
        if (engine_) {
            const SIZE minimum = engine_->minimumClientSize();
            if (minimum.cx > 0 || minimum.cy > 0) {
                const SIZE frame = frameFor(window, minimum);
                auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
                info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, LONG(frame.cx));
                info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, LONG(frame.cy));
                return 0;
            }
        }
        break;
    case WM_ACTIVATE:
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

} // namespace velmor::win32
