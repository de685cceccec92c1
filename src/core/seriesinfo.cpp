// SPDX-License-Identifier: GPL-3.0-or-later
#include "seriesinfo.h"

#include <algorithm>

namespace velmor {

// Answers questions about the seasons and episodes of a series by searching its list of seasons
// from the front. The shared empty objects are static, so the references returned for missing data
// stay valid.
const SeriesInfo& SeriesInfo::empty() {
    static const SeriesInfo e;
    return e;
}

QList<int> SeriesInfo::seasons() const {
    QList<int> out;
    out.reserve(episodes.size());
    for (const auto& [season, list] : episodes)
        out.append(season);
    std::sort(out.begin(), out.end());
    return out;
}

const QList<Episode>& SeriesInfo::episodesOf(int season) const {
    static const QList<Episode> none;
    for (const auto& [s, list] : episodes)
        if (s == season) return list;
    return none;
}

std::optional<Episode> SeriesInfo::nextAfter(const Episode& episode) const {
    const QList<Episode>& list = episodesOf(episode.season);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == episode.id) {
            if (i + 1 < list.size()) return list[i + 1];
            break;
        }
    }
    // Reached after the last episode of a season, or when the id is not in it. Seasons are not
    // stored in numeric order, so the smallest higher number is sought: after 1, with 3 and 2
    // stored, it is 2.
    std::optional<int> next;
    for (const auto& [s, l] : episodes)
        if (s > episode.season && (!next || s < *next)) next = s;
    if (!next) return std::nullopt;
    const QList<Episode>& following = episodesOf(*next);
    if (following.isEmpty()) return std::nullopt;
    return following.first();
}

} // namespace velmor
