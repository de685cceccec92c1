// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <optional>

namespace velmor::win32 {

// The user-interface engine as the main window sees it: the engine, its view inside the window,
// and the few calls the window makes on it. All calls come from the window's thread.
class EngineHost {
public:
    virtual ~EngineHost() = default;

    // Starts the engine with a view of clientSize device pixels, makes the view a child of parent
    // covering its client area with the keyboard focus, and shows parent (hidden until then) as soon
    // as the view can draw. False when the engine or its view is missing.
    virtual bool start(HWND parent, SIZE clientSize) = 0;
    // Sees every message of the main window first; a value means the engine consumed it.
    virtual std::optional<LRESULT> handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void reloadSystemFonts() = 0;
    virtual void resize(SIZE clientSize) = 0;
    virtual void focus() = 0;
    // The smallest client area the application allows, in device pixels; 0 × 0 for none. The frame
    // keeps the user's resizing above it.
    virtual SIZE minimumClientSize() = 0;
    // Ends the view and the engine; no call follows.
    virtual void shutdown() = 0;
};

} // namespace velmor::win32
