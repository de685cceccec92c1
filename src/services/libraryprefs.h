// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "prefsstore.h"

#include <QCoroTask>
#include <memory>

namespace velmor {

// The personal lists of one playlist ("pl." + id + "." + name) and the global adult switch.
// Missing or mistyped values read as empty lists or false.
class LibraryPrefs {
public:
    LibraryPrefs() = default; // not loaded: everything empty; setters throw StorageError
    LibraryPrefs(std::shared_ptr<PrefsStore> store, qint64 playlistId);

    static QCoro::Task<LibraryPrefs> load(qint64 playlistId); // the shared store
    static QCoro::Task<LibraryPrefs> load(std::shared_ptr<PrefsStore> store, qint64 playlistId);

    static constexpr qsizetype maxRecentChannels = 30;
    static constexpr qsizetype maxRecentCategories = 6;

    qint64 playlistId() const { return playlistId_; }
    QString key(QStringView name) const; // pl.12.fav

    QStringList favorites() const;
    QStringList recentChannels() const;
    QStringList recentCategories() const;
    QStringList hiddenCategories() const;
    bool showAdult() const;
    QCoro::Task<void> setFavorites(QStringList list);
    QCoro::Task<void> setRecentChannels(QStringList list);
    QCoro::Task<void> setRecentCategories(QStringList list);
    QCoro::Task<void> setHiddenCategories(QStringList list);
    QCoro::Task<void> setShowAdult(bool value);
    // Newest first, no repeats, at most 30 (channels) or 6 (categories).
    QCoro::Task<void> pushRecentChannel(QString id);
    QCoro::Task<void> pushRecentCategory(QString id);

    // The movie and series lists of the same playlist.
    QStringList favoriteMovies() const;
    QStringList favoriteSeries() const;
    QStringList hiddenMovieCategories() const;
    QStringList hiddenSeriesCategories() const;
    QCoro::Task<void> setFavoriteMovies(QStringList list);
    QCoro::Task<void> setFavoriteSeries(QStringList list);
    QCoro::Task<void> setHiddenMovieCategories(QStringList list);
    QCoro::Task<void> setHiddenSeriesCategories(QStringList list);

    // id followed by the entries of list other than id, cut to max entries.
    static QStringList pushFront(const QStringList& list, const QString& id, qsizetype max);

private:
    QStringList listOf(QStringView name) const;
    void writeList(QStringView name, const QStringList& list) const;
    PrefsStore& writable() const;
    std::shared_ptr<PrefsStore> store_;
    qint64 playlistId_ = 0;
};

} // namespace velmor
