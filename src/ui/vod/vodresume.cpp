// SPDX-License-Identifier: GPL-3.0-or-later
#include "vodresume.h"

#include "format.h"

#include <algorithm>

namespace velmor::ui {

QString VodResume::moviePlayLabel(const std::optional<ProgressEntry>& entry) {
    if (!entry || !entry->resumable()) return QStringLiteral("İzle");
    return QStringLiteral("Devam et · ") + formatDuration(entry->remaining()) + QStringLiteral(" kaldı");
}

// The order of this list is the playing order: forSeries() takes its first element as the start of
// the series and playListFrom() cuts its tail from it.
QList<Episode> VodResume::allEpisodes(const SeriesInfo& info) {
    QList<Episode> out;
    for (const int season : info.seasons())
        out.append(info.episodesOf(season));
    return out;
}

std::optional<SeriesResume> VodResume::forSeries(const SeriesInfo& info,
                                                 const std::optional<ProgressEntry>& last) {
    const QList<Episode> all = allEpisodes(info);
    if (all.isEmpty()) return std::nullopt;
    if (last) {
        // Entries are keyed "e" plus the episode id, the same key playListFrom() writes into its
        // requests; both must change together or resuming finds nothing.
        const auto it = std::find_if(all.begin(), all.end(), [&](const Episode& e) {
            return QStringLiteral("e") + e.id == last->key;
        });
        if (it != all.end()) {
            if (last->resumable())
                return SeriesResume{*it, last->position, it->code() + QStringLiteral(" devam et")};
            if (const auto next = info.nextAfter(*it))
                return SeriesResume{*next, std::chrono::seconds(0), next->code() + QStringLiteral(" izle")};
        }
    }
    // Reached without an entry, when its episode is no longer in the list, or when a non-resumable
    // entry has no episode after it. A series watched to its end therefore offers the first
    // episode again.
    return SeriesResume{all.first(), std::chrono::seconds(0), all.first().code() + QStringLiteral(" izle")};
}

bool VodResume::watched(const std::optional<ProgressEntry>& entry) {
    return entry && entry->finished();
}

VodItemRequest VodResume::movieRequest(const Movie& movie, const std::optional<MovieInfo>& info,
                                       const QString& url) {
    VodItemRequest r;
    r.key = movie.id();
    r.url = url;
    r.title = movie.displayName();
    if (movie.year()) r.subtitle = QString::number(*movie.year());
    // The detail info's image goes first; the catalogue poster fills in when there is no info or
    // it has no image.
    r.poster = info && info->image ? info->image : movie.poster();
    return r;
}

QList<VodItemRequest> VodResume::playListFrom(const SeriesInfo& info, const Series& series,
                                              const Episode& from,
                                              const std::function<QString(const Episode&)>& urlOf) {
    QList<VodItemRequest> out;
    bool started = false;
    for (const Episode& e : allEpisodes(info)) {
        // Stays true once the starting episode is met: from the second of three episodes the list
        // holds the second and third. An id that is not in the series gives an empty list.
        started = started || e.id == from.id;
        if (!started) continue;
        out.append(VodItemRequest{QStringLiteral("e") + e.id, urlOf(e), series.displayName(),
                                  e.code() + QStringLiteral(" · ") + e.title, series.cover(),
                                  series.seriesId()});
    }
    return out;
}

} // namespace velmor::ui
