// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "episode.h"

#include <QList>
#include <optional>
#include <utility>

namespace velmor {

struct SeriesInfo {
    // Seasons in the order they first appeared; each list sorted by episodeNum.
    QList<std::pair<int, QList<Episode>>> episodes;
    std::optional<QString> plot;
    std::optional<QString> cast;
    std::optional<QString> genre;
    std::optional<QString> backdrop;

    static const SeriesInfo& empty();

    QList<int> seasons() const; // ascending
    const QList<Episode>& episodesOf(int season) const;
    std::optional<Episode> nextAfter(const Episode& episode) const;
};

} // namespace velmor
