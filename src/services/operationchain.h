// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <deque>
#include <memory>

namespace velmor {

// Runs asynchronous operations one at a time, in the order they asked for their turn. A turn ends
// when its Turn object goes away, whether the operation succeeded or threw, so a failing operation
// never blocks the ones queued after it. Event-loop thread only.
class OperationChain {
    struct State {
        bool busy = false;
        std::deque<std::coroutine_handle<>> waiting;
    };

public:
    class Turn {
    public:
        explicit Turn(std::shared_ptr<State> s)
            : s_(std::move(s)) {}
        Turn(Turn&& o) noexcept = default;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn() {
            if (!s_) return;
            if (s_->waiting.empty()) {
                s_->busy = false;
                return;
            }
            // Hand the turn over; the next operation resumes from the event loop, not from inside
            // this destructor, so a long queue never deepens the stack.
            const std::coroutine_handle<> next = s_->waiting.front();
            s_->waiting.pop_front();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
        }

    private:
        std::shared_ptr<State> s_;
    };

    struct Awaiter {
        std::shared_ptr<State> s;
        bool await_ready() const noexcept {
            if (s->busy) return false;
            s->busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> h) { s->waiting.push_back(h); }
        Turn await_resume() { return Turn(s); }
    };

    // co_await chain.next() gives the Turn once every earlier operation has settled.
    Awaiter next() { return Awaiter{state_}; }
    bool idle() const { return !state_->busy; }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace velmor
