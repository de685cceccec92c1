// SPDX-License-Identifier: GPL-3.0-or-later
#include "rowdiff.h"

namespace velmor {

namespace {

// The rows of `from` that `sub` does not hold, as runs, when `sub` is `from` with rows left out.
std::optional<std::vector<std::pair<qsizetype, qsizetype>>> leftOut(const std::vector<quintptr>& from,
                                                                    const std::vector<quintptr>& sub) {
    if (sub.size() > from.size()) return std::nullopt;
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    size_t j = 0;
    for (size_t i = 0; i < from.size(); ++i) {
        if (j < sub.size() && from[i] == sub[j]) {
            ++j;
            continue;
        }
        if (!runs.empty() && runs.back().second == qsizetype(i) - 1)
            runs.back().second = qsizetype(i);
        else
            runs.emplace_back(qsizetype(i), qsizetype(i));
    }
    if (j != sub.size()) return std::nullopt;
    return runs;
}

} // namespace

std::optional<RowDiff> RowDiff::plan(const std::vector<quintptr>& from, const std::vector<quintptr>& to) {
    // Hiding and showing only take rows out or put rows in: found in one pass, without hashing.
    if (auto removed = leftOut(from, to)) {
        RowDiff diff;
        diff.removed.assign(removed->rbegin(), removed->rend());
        return diff;
    }
    if (auto inserted = leftOut(to, from)) {
        RowDiff diff;
        diff.inserted = std::move(*inserted);
        return diff;
    }
    QHash<quintptr, qsizetype> at;
    at.reserve(qsizetype(to.size()));
    for (size_t i = 0; i < to.size(); ++i) {
        if (at.contains(to[i])) return std::nullopt; // a repeated row
        at.insert(to[i], qsizetype(i));
    }
    std::vector<char> kept(to.size(), 0);
    RowDiff diff;
    qsizetype lastKept = -1;
    qsizetype runEnd = -1; // a run of removed rows ends here (inclusive), -1 when none is open
    for (qsizetype i = qsizetype(from.size()) - 1; i >= -1; --i) {
        qsizetype target = -1;
        if (i >= 0) {
            const auto it = at.constFind(from[size_t(i)]);
            if (it != at.cend()) target = *it;
        }
        const bool removed = i >= 0 && target < 0;
        if (removed) {
            if (runEnd < 0) runEnd = i;
            continue;
        }
        if (runEnd >= 0) {
            diff.removed.emplace_back(i + 1, runEnd);
            runEnd = -1;
        }
        if (i < 0) break;
        // walking backwards, kept rows must go to strictly smaller places
        if (lastKept >= 0 && target >= lastKept) return std::nullopt;
        if (kept[size_t(target)]) return std::nullopt; // two old rows on one new row
        kept[size_t(target)] = 1;
        lastKept = target;
    }
    for (size_t i = 0; i < to.size();) {
        if (kept[i]) {
            ++i;
            continue;
        }
        const size_t first = i;
        while (i < to.size() && !kept[i])
            ++i;
        diff.inserted.emplace_back(qsizetype(first), qsizetype(i - 1));
    }
    return diff;
}

} // namespace velmor
