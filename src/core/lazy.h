// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <thread>

namespace velmor {

// A value computed on first use and kept for the owner's lifetime. Safe to read from several
// threads (records are built on a worker and read on the UI thread); after the first use a read
// costs one acquire load. compute must not throw.
template <class T> class Lazy {
public:
    template <class F> const T& get(F&& compute) const {
        if (state_.load(std::memory_order_acquire) != kReady) [[unlikely]]
            fill(compute);
        return value_;
    }

private:
    enum : unsigned char { kEmpty, kBusy, kReady };
    template <class F> void fill(F& compute) const {
        unsigned char expected = kEmpty;
        if (state_.compare_exchange_strong(expected, kBusy, std::memory_order_acquire)) {
            value_ = compute();
            state_.store(kReady, std::memory_order_release);
            return;
        }
        while (state_.load(std::memory_order_acquire) != kReady) // another thread is computing it
            std::this_thread::yield();
    }
    mutable std::atomic<unsigned char> state_{kEmpty};
    mutable T value_{};
};

} // namespace velmor
