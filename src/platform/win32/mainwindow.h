// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dpiscale.h"
#include "enginehost.h"
#include "titlebartheme.h"

#include <functional>
#include <memory>
#include <string>

namespace velmor::win32 {

// The launcher's main window: a frame of its own window class around the engine's view.
// Single-threaded: create it, and let it receive its messages, on one thread.
class MainWindow {
public:
    using EngineFactory = std::function<std::unique_ptr<EngineHost>()>;

    static constexpr wchar_t className[] = L"VelmorMainWindow";
    static constexpr wchar_t title[] = L"Velmor";
    static constexpr WindowRect logicalFrame{10, 10, 1280, 800};
    static constexpr int iconResource = 101;
    // The application's page background, so the frame never flashes white before the view draws.
    static constexpr COLORREF background = RGB(0x0B, 0x0B, 0x0F);

    // instance holds the icon resource; setAttribute null means the window manager's own call.
    MainWindow(HINSTANCE instance, EngineFactory makeEngine, SetWindowAttribute setAttribute = nullptr);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the window hidden at the scaled frame, applies the title-bar theme and starts the
    // engine inside it. False (and no window) when the window or the engine cannot be made.
    bool create();
    // Whether destroying the window posts the quit message that ends the message loop.
    void setQuitOnClose(bool quit) { quitOnClose_ = quit; }
    HWND handle() const { return window_; }
    // Whether the title bar follows the monitor's DPI (the system call was there and succeeded).
    bool nonClientDpiScaling() const { return nonClientDpiScaling_; }

    // The application's window requests, sizes in logical pixels (scaled by the window's DPI).
    // Each does nothing without a window.
    void setClientSize(SIZE logical);
    // Centres the frame on the work area of its monitor.
    void centre();
    // The user's resizing stays above it (and above the engine's own minimum).
    void setMinimumClientSize(SIZE logical);
    void setTitle(const std::wstring& text);
    // Shows the frame as a normal window and gives it the keyboard focus.
    void show();
    void hide();
    bool isFullScreen() const { return fullScreen_; }
    // Full screen covers the whole monitor without a frame; leaving it restores the frame where it was.
    void setFullScreen(bool on);
    // Leaves full screen, maximised and minimised states.
    void restore();
    // From now on the close button (WM_CLOSE) calls onCloseRequest instead of closing the window.
    void preventClose(std::function<void()> onCloseRequest) { onCloseRequest_ = std::move(onCloseRequest); }
    // Destroys the window: with quit-on-close set, the message loop ends.
    void destroyWindow();

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool registerClass();
    void destroy();

    HINSTANCE instance_;
    EngineFactory makeEngine_;
    SetWindowAttribute setAttribute_;
    std::unique_ptr<EngineHost> engine_;
    HWND window_ = nullptr;
    bool quitOnClose_ = false;
    bool nonClientDpiScaling_ = false;
    std::function<void()> onCloseRequest_;
    SIZE minimumClient_{}; // logical
    bool fullScreen_ = false;
    LONG windowedStyle_ = 0;
    WINDOWPLACEMENT windowedPlacement_{};
};

} // namespace velmor::win32
