// SPDX-License-Identifier: GPL-3.0-or-later
#include "libraryprefs.h"

#include "storageerror.h"

namespace velmor {

namespace {
// Carries no playlist prefix, so one value serves every playlist on the same store.
const QString showAdultKey = QStringLiteral("showAdult");
} // namespace

// A null store is accepted: the getters then read as empty or false, and the setters fail in
// writable().
LibraryPrefs::LibraryPrefs(std::shared_ptr<PrefsStore> store, qint64 playlistId)
    : store_(std::move(store))
    , playlistId_(playlistId) {}

// Awaits nothing and reads no list; the values are fetched from the store when a getter asks for
// them.
QCoro::Task<LibraryPrefs> LibraryPrefs::load(qint64 playlistId) {
    co_return LibraryPrefs(PrefsStore::shared(), playlistId);
}

QCoro::Task<LibraryPrefs> LibraryPrefs::load(std::shared_ptr<PrefsStore> store, qint64 playlistId) {
    co_return LibraryPrefs(std::move(store), playlistId);
}

QString LibraryPrefs::key(QStringView name) const {
    return QStringLiteral("pl.") + QString::number(playlistId_) + QLatin1Char('.') + name.toString();
}

// Nothing is cached here: each call asks the store again, so copies of this object that share a
// store need no syncing among themselves.
QStringList LibraryPrefs::listOf(QStringView name) const {
    return store_ ? store_->list(key(name)) : QStringList();
}

// The setters are coroutines, so this exception is held in the task they return and reaches only a
// caller that awaits it.
PrefsStore& LibraryPrefs::writable() const {
    if (!store_) throw StorageError(QStringLiteral("preferences are not loaded"));
    return *store_;
}

void LibraryPrefs::writeList(QStringView name, const QStringList& list) const {
    writable().setList(key(name), list);
}

// The names in these getters must match those in the setters below, and they are part of the
// stored keys: after a rename, lists saved under the old name would no longer be found.
QStringList LibraryPrefs::favorites() const {
    return listOf(u"fav");
}
QStringList LibraryPrefs::recentChannels() const {
    return listOf(u"recent");
}
QStringList LibraryPrefs::recentCategories() const {
    return listOf(u"recentCats");
}
QStringList LibraryPrefs::hiddenCategories() const {
    return listOf(u"hidden");
}
QStringList LibraryPrefs::favoriteMovies() const {
    return listOf(u"favMovies");
}
QStringList LibraryPrefs::favoriteSeries() const {
    return listOf(u"favSeries");
}
QStringList LibraryPrefs::hiddenMovieCategories() const {
    return listOf(u"hiddenMovieCats");
}
QStringList LibraryPrefs::hiddenSeriesCategories() const {
    return listOf(u"hiddenSeriesCats");
}

bool LibraryPrefs::showAdult() const {
    return store_ && store_->flag(showAdultKey);
}

// Writes happen before the first suspension: a caller that does not wait has them done on return.
QCoro::Task<void> LibraryPrefs::setFavorites(QStringList list) {
    writeList(u"fav", list);
    co_return;
}

QCoro::Task<void> LibraryPrefs::setRecentChannels(QStringList list) {
    writeList(u"recent", list);
    co_return;
}

QCoro::Task<void> LibraryPrefs::setRecentCategories(QStringList list) {
    writeList(u"recentCats", list);
    co_return;
}

QCoro::Task<void> LibraryPrefs::setHiddenCategories(QStringList list) {
    writeList(u"hidden", list);
    co_return;
}

// Changes the switch for all playlists on this store, not just this one.
QCoro::Task<void> LibraryPrefs::setShowAdult(bool value) {
    writable().setFlag(showAdultKey, value);
    co_return;
}

// Reads, changes and writes the list without suspending, so no other coroutine on this thread can
// alter it in between. With 30 entries stored, a new id pushes out the last one.
QCoro::Task<void> LibraryPrefs::pushRecentChannel(QString id) {
    writeList(u"recent", pushFront(recentChannels(), id, maxRecentChannels));
    co_return;
}

QCoro::Task<void> LibraryPrefs::pushRecentCategory(QString id) {
    writeList(u"recentCats", pushFront(recentCategories(), id, maxRecentCategories));
    co_return;
}

// Replaces the whole list as given; only the push methods remove repeats and limit the length.
QCoro::Task<void> LibraryPrefs::setFavoriteMovies(QStringList list) {
    writeList(u"favMovies", list);
    co_return;
}

QCoro::Task<void> LibraryPrefs::setFavoriteSeries(QStringList list) {
    writeList(u"favSeries", list);
    co_return;
}

QCoro::Task<void> LibraryPrefs::setHiddenMovieCategories(QStringList list) {
    writeList(u"hiddenMovieCats", list);
    co_return;
}

QCoro::Task<void> LibraryPrefs::setHiddenSeriesCategories(QStringList list) {
    writeList(u"hiddenSeriesCats", list);
    co_return;
}

// With max 3, pushing c onto a, b, c gives c, a, b, and pushing d gives d, a, b. Repeats among the
// other entries are kept.
QStringList LibraryPrefs::pushFront(const QStringList& list, const QString& id, qsizetype max) {
    QStringList out;
    if (max <= 0) return out;
    out.reserve(std::min(list.size() + 1, max));
    out.append(id);
    for (const QString& e : list) {
        // Checked before each append, as id already takes one place: with max 1 only id comes
        // back.
        if (out.size() >= max) break;
        if (e != id) out.append(e);
    }
    return out;
}

} // namespace velmor
