// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <algorithm>
#include <limits>

namespace velmor {

// What a record's time reads as a number when it has none; the lowest there is, so it sorts last.
constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();

// The items that have a time, newest first (ties keep their order), at most `limit` of them.
// `msecsOf` reads the time as a number, so sorting makes no QDateTime per comparison.
template <class List, class MsecsOf> List newestFirst(List items, MsecsOf msecsOf, qsizetype limit) {
    items.erase(
        std::remove_if(items.begin(), items.end(), [&](const auto& i) { return msecsOf(*i) == kNoTime; }),
        items.end());
    std::stable_sort(items.begin(), items.end(),
                     [&](const auto& a, const auto& b) { return msecsOf(*a) > msecsOf(*b); });
    if (items.size() > limit) items.resize(limit);
    return items;
}

} // namespace velmor
