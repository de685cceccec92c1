// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library.h"
#include "movie.h"
#include "series.h"
#include "watchprogress.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace velmor::ui {

// What the movie and series screens read of the VOD state at one moment: the two libraries, the
// loading and error state per kind, the favourites in set order, the resume store and the switches.
// Libraries and the resume store are shared, never copied.
struct VodSnapshot {
    qint64 playlistId = -1;
    bool panel = false; // the selected playlist is a panel account (M3U has no movies or series)
    bool adult = false;
    QString sort = QStringLiteral("default");
    std::shared_ptr<const MovieLibrary> movies = std::make_shared<MovieLibrary>();
    std::shared_ptr<const SeriesLibrary> series = std::make_shared<SeriesLibrary>();
    bool moviesLoading = false;
    bool seriesLoading = false;
    QString moviesError;
    QString seriesError;
    bool listExpired = false;
    QString expiredText; // the expiry sentence when the account's end date is known
    QStringList favoriteMovies;
    QStringList favoriteSeries;
    int hiddenMovieCategories = 0;
    int hiddenSeriesCategories = 0;
    std::shared_ptr<const WatchProgress> progress; // null while none is loaded

    std::optional<ProgressEntry> progressOf(const QString& key) const {
        return progress ? progress->entry(key) : std::nullopt;
    }
    std::optional<ProgressEntry> lastOfSeries(qint64 seriesId) const {
        return progress ? progress->lastOfSeries(seriesId) : std::nullopt;
    }
    QList<ProgressEntry> continueWatching() const {
        return progress ? progress->continueWatching() : QList<ProgressEntry>{};
    }
};

} // namespace velmor::ui
