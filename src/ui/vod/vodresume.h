// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "episode.h"
#include "movie.h"
#include "movieinfo.h"
#include "series.h"
#include "seriesinfo.h"
#include "watchprogress.h"

#include <QList>
#include <QMetaType>
#include <chrono>
#include <functional>
#include <optional>

namespace velmor::ui {

// One playable movie or episode handed to the player; its key is also its resume entry's key.
struct VodItemRequest {
    QString key; // "m" + stream id, or "e" + episode id
    QString url;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> poster;
    std::optional<qint64> seriesId;
    bool operator==(const VodItemRequest&) const = default;
};

// Where a series continues: the episode, its start and the play button's label.
struct SeriesResume {
    Episode episode;
    std::chrono::seconds start{0};
    QString label;
};

// The rules of the detail screens that decide what plays from where, and how it is labelled.
class VodResume {
public:
    // "İzle", or "Devam et · 12 dk kaldı" for a resumable entry.
    static QString moviePlayLabel(const std::optional<ProgressEntry>& entry);
    // Seasons ascending, each season's episodes in order.
    static QList<Episode> allEpisodes(const SeriesInfo& info);
    // From the series' newest entry: that episode when resumable, else the next one, else the first.
    static std::optional<SeriesResume> forSeries(const SeriesInfo& info,
                                                 const std::optional<ProgressEntry>& last);
    // Reached 92 % of a known length; an entry without a length is never watched.
    static bool watched(const std::optional<ProgressEntry>& entry);
    static VodItemRequest movieRequest(const Movie& movie, const std::optional<MovieInfo>& info,
                                       const QString& url);
    // The episodes from `from` to the end of the series, as requests.
    static QList<VodItemRequest> playListFrom(const SeriesInfo& info, const Series& series,
                                              const Episode& from,
                                              const std::function<QString(const Episode&)>& urlOf);
};

} // namespace velmor::ui

Q_DECLARE_METATYPE(velmor::ui::VodItemRequest)
