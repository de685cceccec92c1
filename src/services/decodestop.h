// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

// The stop flag of the decode running on this thread. A worker whose result nobody waits for any
// more (its deadline passed) is told so through it; long reads check it every window or every few
// thousand entries and stop with Abandoned instead of building records that are thrown away.
namespace velmor::decodestop {

struct Abandoned {};

inline thread_local const std::atomic<bool>* current = nullptr;

inline bool requested(const std::atomic<bool>* flag) {
    return flag && flag->load(std::memory_order_relaxed);
}
inline void check() {
    if (requested(current)) throw Abandoned{};
}

} // namespace velmor::decodestop
