// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An engine stand-in that records what the main window asks of it (the real engine is Qt Quick,
// which the cross build does not have).

#include "enginehost.h"

#include <string>
#include <vector>

namespace velmor::test {

class RecordingEngine final : public win32::EngineHost {
public:
    struct Log {
        bool startResult = true;
        UINT consumedMessage = 0; // a message the engine takes for itself (answering 42)
        std::vector<std::string> calls;
        SIZE startSize{};
        SIZE lastSize{};
        HWND parent = nullptr;
        bool parentVisibleAtStart = true;
        SIZE minimum{};
    };
    explicit RecordingEngine(Log& log)
        : log_(log) {}

    bool start(HWND parent, SIZE clientSize) override {
        log_.calls.push_back("start");
        log_.parent = parent;
        log_.startSize = clientSize;
        log_.parentVisibleAtStart = IsWindowVisible(parent);
        return log_.startResult;
    }
    std::optional<LRESULT> handleMessage(HWND, UINT message, WPARAM, LPARAM) override {
        if (log_.consumedMessage && message == log_.consumedMessage) return LRESULT(42);
        return std::nullopt;
    }
    void reloadSystemFonts() override { log_.calls.push_back("fonts"); }
    void resize(SIZE clientSize) override {
        log_.calls.push_back("resize");
        log_.lastSize = clientSize;
    }
    void focus() override { log_.calls.push_back("focus"); }
    SIZE minimumClientSize() override { return log_.minimum; }
    void shutdown() override { log_.calls.push_back("shutdown"); }

private:
    Log& log_;
};

} // namespace velmor::test
