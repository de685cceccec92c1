// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <cstdint>
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace velmor {

// Gives the pages strictly inside [from, to) of a buffer of our own back to the system; their bytes
// read as zero after. Readers of large answers call it behind their cursor, so the answer shrinks
// while the records grow.
inline void releasePages(const char* from, const char* to) {
#ifdef Q_OS_LINUX
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t a = (uintptr_t(from) + page - 1) & ~(page - 1);
    const uintptr_t b = uintptr_t(to) & ~(page - 1);
    if (b > a) madvise(reinterpret_cast<void*>(a), b - a, MADV_DONTNEED);
#else
    Q_UNUSED(from);
    Q_UNUSED(to);
#endif
}

} // namespace velmor
