#pragma once

#include "dpiscale.h"
#include "enginehost.h"
#include "titlebartheme.h"

#include <functional>
#include <memory>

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
};

} // namespace velmor::win32
