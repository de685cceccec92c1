// SPDX-License-Identifier: GPL-3.0-or-later
#include "neighbourpolicy.h"

#include <algorithm>

namespace velmor {

bool NeighbourPolicy::allows(const Input& in) {
    if (!in.pageShown || in.windowMinimised) return false;
    if (in.source == SourceType::m3u) return in.fastZap;
    // A limit of 0 or none is not a promise of "unlimited": without a known limit, no extra
    // connections are opened.
    if (!in.maxConnections || *in.maxConnections <= 0) return false;
    const qint64 inUse = std::max<qint64>(in.activeConnections.value_or(0), 0) + 1;
    return *in.maxConnections - inUse >= kNeighbours;
}

} // namespace velmor
