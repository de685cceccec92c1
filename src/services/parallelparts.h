// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decodestop.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <exception>
#include <latch>
#include <vector>

namespace velmor {

// A pool of its own for work split into parts: a caller waiting for its parts never holds a thread
// they need (the caller itself may run on the shared pool).
inline QThreadPool& partsPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        p->setExpiryTimeout(10000);
        return p;
    }();
    return *pool;
}

// each(0) on this thread and each(1) .. each(count - 1) on the parts pool; returns when all are done
// and then rethrows the first failure. The caller's decode stop flag holds in every part. It waits:
// neither on the UI thread nor from a part.
template <class Each> void forEachPart(size_t count, Each&& each) {
    if (count <= 1) {
        if (count) each(size_t(0));
        return;
    }
    const std::atomic<bool>* stop = decodestop::current;
    std::latch done(std::ptrdiff_t(count - 1));
    std::vector<std::exception_ptr> failures(count);
    for (size_t i = 1; i < count; ++i)
        partsPool().start([&, i] {
            decodestop::current = stop;
            try {
                each(i);
            } catch (...) {
                failures[i] = std::current_exception();
            }
            decodestop::current = nullptr;
            done.count_down();
        });
    try {
        each(size_t(0));
    } catch (...) {
        failures[0] = std::current_exception();
    }
    done.wait();
    for (const auto& f : failures)
        if (f) std::rethrow_exception(f);
}

} // namespace velmor
