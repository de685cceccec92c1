#pragma once

#include <mutex>

namespace velmor {

// A value computed on first use and kept for the owner's lifetime. Safe to read from several
// threads (records are built on a worker and read on the UI thread).
template <class T> class Lazy {
public:
    template <class F> const T& get(F&& compute) const {
        std::call_once(once_, [&] { value_ = compute(); });
        return value_;
    }

private:
    mutable std::once_flag once_;
    mutable T value_{};
};

} // namespace velmor
