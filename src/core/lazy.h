#pragma once

#include <atomic>
#include <mutex>

namespace velmor {

// A value computed on first use and kept for the owner's lifetime. Safe to read from several
// threads (records are built on a worker and read on the UI thread); after the first use a read
// costs one acquire load.
template <class T>
class Lazy {
public:
    template <class F>
    const T& get(F&& compute) const
    {
        if (!ready_.load(std::memory_order_acquire)) [[unlikely]]
            fill(compute);
        return value_;
    }

private:
    template <class F>
    void fill(F& compute) const
    {
        std::call_once(once_, [&] {
            value_ = compute();
            ready_.store(true, std::memory_order_release);
        });
    }
    mutable std::atomic<bool> ready_{false};
    mutable std::once_flag once_;
    mutable T value_{};
};

} // namespace velmor
