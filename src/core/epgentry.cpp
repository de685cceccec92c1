// SPDX-License-Identifier: GPL-3.0-or-later
#include "epgentry.h"

#include <algorithm>

namespace velmor {

double EpgEntry::progressAt(const QDateTime& t) const {
    // Whole seconds, truncated toward zero
    const qint64 total = (end.toMSecsSinceEpoch() - start.toMSecsSinceEpoch()) / 1000;
    // Keeps the division below from a zero or negative length.
    if (total < 1) return 0.0;
    const qint64 passed = (t.toMSecsSinceEpoch() - start.toMSecsSinceEpoch()) / 1000;
    // 600 s into an 1800 s entry gives 0.33; moments outside the entry are clamped.
    return std::clamp(double(passed) / double(total), 0.0, 1.0);
}

} // namespace velmor
