// SPDX-License-Identifier: GPL-3.0-or-later
#include "vodstate.h"

#include "appstate.h"
#include "errors.h"
#include "libraryprefs.h"
#include "newestfirst.h"
#include "prefsstore.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <algorithm>

namespace velmor {

namespace {

// Holds the movie and series libraries of the selected playlist, with its favourites, hidden
// categories, watch progress and detail records. sync notices that another playlist became ready,
// empties everything and starts load, which reads the stored lists first and then fetches both
// catalogs for an xtream source. Because the object or the playlist can go while a request runs,
// load and loadKind compare observed_ with the id they began with before they apply a result.
// Detail requests go through a memo of Pending records, so callers asking for the same item share
// one request.
bool isExpiry(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ListExpiredException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// A record's time as a number (kNoTime when absent).
qint64 msecsOf(const Movie& m) {
    return m.addedAtMsecs();
}
qint64 msecsOf(const Series& s) {
    return s.lastModifiedMsecs();
}

// A preference write that nobody waits for; a failure only costs the write.
QCoro::Task<void> detached(QCoro::Task<void> write) {
    // Caught here because the callers drop the returned task, so nobody else would see the
    // exception.
    try {
        co_await write;
    } catch (const std::exception& e) {
        qDebug().noquote() << "vod error:" << e.what();
    }
}

} // namespace

VodState::VodState(AppState* app, QObject* parent)
    : VodState(app, Options{}, parent) {}

VodState::VodState(AppState* app, Options options, QObject* parent)
    : QObject(parent)
    , app_(app)
    , options_(std::move(options))
    , http_(new QNetworkAccessManager(this))
    , loader_(http_, options_.limits) {
    if (app_) connect(app_, &AppState::changed, this, &VodState::sync);
    // Run once by hand, since an app that is already ready may have no further change to announce.
    sync();
}

VodState::~VodState() = default;

// Loads still under way see disposed_ when they resume and stop without applying their result;
// notify falls silent too. A second call does nothing.
void VodState::dispose() {
    if (disposed_) return;
    disposed_ = true;
    if (app_) disconnect(app_, nullptr, this, nullptr);
}

void VodState::notify() {
    if (!disposed_) Q_EMIT changed();
}

std::optional<PlaylistSource> VodState::selected() const {
    if (!app_) return std::nullopt;
    return app_->active();
}

// The store given in the options wins, then the application's own, then the shared one.
std::shared_ptr<PrefsStore> VodState::prefsStore() const {
    if (options_.prefs) return options_.prefs;
    if (app_ && app_->prefs() && app_->prefs()->store()) return app_->prefs()->store();
    return PrefsStore::shared();
}

void VodState::sync() {
    if (disposed_) return;
    std::optional<qint64> p;
    if (app_ && app_->phase() == Phase::ready && app_->active()) p = app_->active()->id;
    // Only the id is compared, so an app change that keeps the same playlist ready leaves the
    // loaded data alone. At construction without a ready playlist both sides are empty and nothing
    // is loaded.
    if (p == observed_) return;
    // Set before load starts: load takes its playlist id from here, and older loads recognise by
    // it that they are out of date.
    observed_ = p;
    movie_.reset(std::make_shared<const MovieLibrary>());
    series_.reset(std::make_shared<const SeriesLibrary>());
    movie_.error.reset();
    series_.error.reset();
    movie_.loading = series_.loading = false;
    listExpired_ = false;
    progress_.reset();
    movie_.recent.reset();
    series_.recent.reset();
    // This drops only the memo's hold on the records. A fetch under way keeps its own, so its
    // waiting callers still get their answer.
    movieMemo_.clear();
    seriesMemo_.clear();
    if (p) load();
}

QCoro::Task<void> VodState::load(bool force) {
    if (disposed_ || !selected() || !observed_) co_return;
    const qint64 n = *observed_;
    QPointer<VodState> self(this);
    // self is tested first because the other two are members of an object that may be gone. If
    // playlist 3 is replaced by 4 during a wait, observed_ is 4, n is still 3, and the load ends.
    const auto stale = [&] { return !self || disposed_ || observed_ != n; };
    // Looked up once and then kept. If that fails, loading goes on without stored lists or
    // progress, and the next load tries again.
    if (!store_) {
        try {
            store_ = prefsStore();
        } catch (const std::exception& e) {
            qDebug().noquote() << "vod error:" << e.what();
        }
    }
    std::shared_ptr<WatchProgress> progress;
    if (store_) {
        auto read = WatchProgress::load(store_, n);
        progress = co_await read;
    }
    if (stale()) co_return;
    const LibraryPrefs lists = store_ ? LibraryPrefs(store_, n) : LibraryPrefs();
    movie_.setFavorites(lists.favoriteMovies());
    series_.setFavorites(lists.favoriteSeries());
    movie_.setHidden(lists.hiddenMovieCategories());
    series_.setHidden(lists.hiddenSeriesCategories());
    progress_ = progress;
    const PlaylistSource source = *selected();
    // Other source types have no catalogs to fetch here, but their stored lists and progress are
    // in place, so listeners are told.
    if (source.type != SourceType::xtream) {
        notify();
        co_return;
    }
    // Catalogs are fetched again either way; force also makes the next call for an item's details
    // ask the provider anew.
    if (force) {
        movieMemo_.clear();
        seriesMemo_.clear();
    }
    movie_.loading = series_.loading = true;
    movie_.error.reset();
    series_.error.reset();
    listExpired_ = false;
    notify();
    // Both requests run at once (tasks start when made); each applies its own result.
    auto movies = loadKind(movie_, source, n);
    auto series = loadKind(series_, source, n);
    // Waiting in turn does not delay the second request. loadKind keeps a request's exception to
    // itself, so failed movies do not stop the series from being applied.
    co_await movies;
    co_await series;
}

template <class T>
QCoro::Task<void> VodState::loadKind(Kind<T>& kind, PlaylistSource source, qint64 playlist) {
    QPointer<VodState> self(this);
    std::shared_ptr<const Catalog<T>> catalog;
    std::exception_ptr error;
    try {
        if constexpr (std::is_same_v<T, Movie>) {
            auto request = loader_.movies(source);
            Catalog<T> received = co_await request;
            catalog = std::make_shared<const Catalog<T>>(std::move(received));
        } else {
            auto request = loader_.series(source);
            Catalog<T> received = co_await request;
            catalog = std::make_shared<const Catalog<T>>(std::move(received));
        }
    } catch (...) {
        // Held until the check below, as the outcome may only be written while the object still
        // exists.
        error = std::current_exception();
    }
    // kind refers to a member, so it must not be touched once the object is gone. A result for a
    // playlist no longer observed is dropped as well, errors included.
    if (!self || disposed_ || observed_ != playlist) co_return;
    if (catalog) {
        // A failure skips this step, so a reload that fails does not replace the library already
        // held.
        kind.reset(std::make_shared<const Library<T>>(catalog));
    } else {
        kind.error = friendlyError(error, std::is_same_v<T, Movie> ? moviesFallback : seriesFallback);
        qDebug().noquote() << "vod error:" << *kind.error;
        // Either request can set the flag and neither clears it; load does that before both start.
        if (isExpiry(error)) listExpired_ = true;
    }
    // Each kind ends its own loading state, so movies can be shown while the series are still on
    // their way.
    kind.loading = false;
    notify();
}

// ---- favourites and hidden categories

bool VodState::isFavorite(const LibraryItem& item) const {
    // The pointer form of the cast gives null instead of throwing; whatever is not a Movie counts
    // as a series.
    if (dynamic_cast<const Movie*>(&item)) return movie_.favoriteSet.contains(item.id());
    return series_.favoriteSet.contains(item.id());
}

bool VodState::toggleFavorite(const LibraryItem& item) {
    return toggleFavorite(dynamic_cast<const Movie*>(&item) ? VodKind::movies : VodKind::series, item.id());
}

// Returns true when the id is a favourite afterwards. The list in memory changes first and the
// write is not waited for, so listeners see the new state at once, and a failed write does not
// undo it.
bool VodState::toggleFavorite(VodKind kind, const QString& id) {
    const bool movie = kind == VodKind::movies;
    QStringList list = movie ? movie_.favorites : series_.favorites;
    const bool added = !list.contains(id);
    if (added)
        list.append(id);
    else
        list.removeAll(id);
    if (movie)
        movie_.setFavorites(list);
    else
        series_.setFavorites(list);
    writeList(movie ? QStringLiteral("favMovies") : QStringLiteral("favSeries"), list);
    notify();
    return added;
}

void VodState::writeList(const QString& name, const QStringList& list) {
    // Without a store or an observed playlist the change lives in memory only. The names below
    // must match those the callers pass; any other name writes nothing.
    if (!store_ || !observed_) return;
    LibraryPrefs lists(store_, *observed_);
    if (name == QLatin1String("favMovies")) detached(lists.setFavoriteMovies(list));
    if (name == QLatin1String("favSeries")) detached(lists.setFavoriteSeries(list));
    if (name == QLatin1String("hiddenMovieCats")) detached(lists.setHiddenMovieCategories(list));
    if (name == QLatin1String("hiddenSeriesCats")) detached(lists.setHiddenSeriesCategories(list));
}

// Keeps the order of the favourites list. An id the library does not hold is skipped here but
// stays a favourite, so it shows up again once a catalog contains it.
template <class T> QList<Ptr<T>> VodState::favoritesOf(const Kind<T>& kind) const {
    QList<Ptr<T>> out;
    for (const QString& id : kind.favorites)
        if (Ptr<T> item = kind.library->byId(id)) out.append(item);
    return out;
}

QList<Ptr<Movie>> VodState::favoriteMovies() const {
    return favoritesOf(movie_);
}
QList<Ptr<Series>> VodState::favoriteSeries() const {
    return favoritesOf(series_);
}

void VodState::setCategoriesHidden(VodKind kind, const QStringList& categoryIds, bool hidden) {
    const bool movies = kind == VodKind::movies;
    QStringList list = movies ? movie_.hidden : series_.hidden;
    // With 1, 2 hidden, hiding 2, 3 gives 1, 2, 3, as a present id is not added twice; showing 1
    // after that leaves 2, 3.
    for (const QString& id : categoryIds) {
        if (hidden && !list.contains(id)) list.append(id);
        if (!hidden) list.removeAll(id);
    }
    if (movies)
        movie_.setHidden(list);
    else
        series_.setHidden(list);
    writeList(movies ? QStringLiteral("hiddenMovieCats") : QStringLiteral("hiddenSeriesCats"), list);
    // The cached recent lists were built from the earlier selection of categories; dropping them
    // makes the next call build them again.
    movie_.recent.reset();
    series_.recent.reset();
    notify();
}

// A null library is replaced by an empty one because favoritesOf and recent dereference the
// pointer without a check. Progress may be null; its readers test for that.
void VodState::adopt(std::shared_ptr<const MovieLibrary> movies, std::shared_ptr<const SeriesLibrary> series,
                     std::shared_ptr<WatchProgress> progress) {
    // Taken as they are, with their own hidden categories.
    movie_.library = movies ? std::move(movies) : std::make_shared<const MovieLibrary>();
    series_.library = series ? std::move(series) : std::make_shared<const SeriesLibrary>();
    movie_.recent.reset();
    series_.recent.reset();
    movie_.loading = series_.loading = false;
    progress_ = std::move(progress);
    notify();
}

void VodState::rememberSeriesInfo(qint64 seriesId, SeriesInfo info) {
    // A record that already holds its value: a later seriesInfo call for this id finds it in the
    // memo and sends no request.
    auto known = std::make_shared<Pending<SeriesInfo>>();
    known->value = std::move(info);
    seriesMemo_.insert(seriesId, known);
}

// ---- recent items

template <class T> QList<Ptr<T>> VodState::recent(Kind<T>& kind, qsizetype n) {
    const bool adult = app_ && app_->showAdult();
    // The cache holds up to recentLimit items together with the adult setting it was built for, so
    // a change of that setting rebuilds it.
    if (!kind.recent || kind.recent->first != adult) {
        kind.recent.emplace(adult, newestFirst(
                                       QList<Ptr<T>>(kind.library->all(adult)),
                                       [](const T& item) { return msecsOf(item); }, recentLimit));
    }
    // Cut from the cached list on each call: a negative n gives an empty list, and an n above
    // recentLimit gives no more than the cache holds.
    return kind.recent->second.mid(0, qMax<qsizetype>(0, n));
}

QList<Ptr<Movie>> VodState::recentMovies(qsizetype n) {
    return recent(movie_, n);
}
QList<Ptr<Series>> VodState::recentSeries(qsizetype n) {
    return recent(series_, n);
}

// ---- progress

QList<ProgressEntry> VodState::continueWatching() const {
    return progress_ ? progress_->continueWatching() : QList<ProgressEntry>();
}

std::optional<ProgressEntry> VodState::progressOf(const QString& key) const {
    return progress_ ? progress_->entry(key) : std::nullopt;
}

QCoro::Task<void> VodState::saveProgress(ProgressEntry entry, bool tell) {
    if (!progress_) co_return;
    QPointer<VodState> self(this);
    // The extra reference keeps the progress object alive through the write, even if a playlist
    // change resets progress_ meanwhile.
    auto keep = progress_;
    auto write = keep->save(std::move(entry));
    co_await write;
    // Callers that save often can pass false for tell to store without a change signal.
    if (self && tell) notify();
}

QCoro::Task<void> VodState::dismissProgress(ProgressEntry entry) {
    if (!progress_) co_return;
    QPointer<VodState> self(this);
    auto keep = progress_;
    auto write = keep->dismiss(std::move(entry));
    co_await write;
    if (self) notify();
}

QCoro::Task<void> VodState::dismissAllProgress() {
    if (!progress_) co_return;
    QPointer<VodState> self(this);
    auto keep = progress_;
    auto write = keep->dismissAll();
    co_await write;
    if (self) notify();
}

// ---- details

template <class T> QCoro::Task<T> VodState::await(std::shared_ptr<Pending<T>> pending) {
    struct Awaiter {
        Pending<T>* p;
        bool await_ready() const noexcept { return p->done(); }
        void await_suspend(std::coroutine_handle<> h) { p->waiters.append(h); }
        void await_resume() const noexcept {}
    };
    co_await Awaiter{pending.get()};
    if (pending->error) std::rethrow_exception(pending->error);
    // A copy for each caller: the task's promise moves from what it is given.
    T copy = *pending->value;
    co_return copy;
}

template <class T> void VodState::finish(const std::shared_ptr<Pending<T>>& pending) {
    const auto keep = pending;
    // The list is taken out first because a resumed caller runs its own code right here and may
    // touch the record again. The value or error must be set before this point, as callers read it
    // as soon as they resume.
    const QList<std::coroutine_handle<>> waiters = std::exchange(keep->waiters, {});
    for (auto h : waiters)
        h.resume();
}

template <class T> auto& VodState::memo() {
    if constexpr (std::is_same_v<T, MovieInfo>)
        return movieMemo_;
    else
        return seriesMemo_;
}

template <class T, class Item> QCoro::Task<T> VodState::details(Ptr<Item> item, qint64 key) {
    if (!item) co_return T{};
    // The memo comes before the playlist check, so details that are already known are answered
    // even without a selected playlist.
    auto pending = memo<T>().value(key);
    if (!pending && (!selected() || !observed_)) {
        // Without a playlist there is nobody to ask; a series says so, a movie has no details.
        if constexpr (std::is_same_v<T, SeriesInfo>)
            throw XtreamException(QStringLiteral("Playlist seçili değil"));
        co_return T{};
    }
    if (!pending) {
        pending = std::make_shared<Pending<T>>();
        // Stored before the request starts: fetch runs at once up to its first wait and on failure
        // removes this very entry. Calls made meanwhile find the record and join it.
        memo<T>().insert(key, pending);
        fetch<T, Item>(pending, item, key);
    }
    auto result = await(pending);
    T value = co_await result;
    co_return value;
}

template <class T, class Item>
QCoro::Task<void> VodState::fetch(std::shared_ptr<Pending<T>> pending, Ptr<Item> item, qint64 key) {
    // Nobody holds this task, so the record and the item are passed by value and live in the
    // coroutine itself.
    QPointer<VodState> self(this);
    ++detailRequests_;
    // details has just checked that a playlist is selected, and nothing is waited for in between.
    const XtreamClient client = loader_.xtream(*selected());
    try {
        if constexpr (std::is_same_v<T, MovieInfo>) {
            auto request = client.movieInfo(*item);
            T received = co_await request;
            pending->value = std::move(received);
        } else {
            auto request = client.seriesInfo(*item);
            T received = co_await request;
            pending->value = std::move(received);
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "vod error:" << e.what();
        // A movie's details fall back to the empty record; a series' failure goes to the callers.
        if constexpr (std::is_same_v<T, MovieInfo>)
            pending->value = MovieInfo{};
        else
            pending->error = std::current_exception();
        // Forgotten, so that the next call asks again (unless a newer playlist already dropped it).
        if (self && memo<T>().value(key) == pending) memo<T>().remove(key);
    }
    // Waiters wake only after a failed record has left the memo, so one that asks again at once
    // starts a new request.
    finish(pending);
}

QCoro::Task<MovieInfo> VodState::movieInfo(Ptr<Movie> movie) {
    // Read before the pointer is moved away below. The 0 for a null movie is never looked up,
    // since details returns an empty record first.
    const qint64 key = movie ? movie->streamId() : 0;
    return details<MovieInfo, Movie>(std::move(movie), key);
}

QCoro::Task<SeriesInfo> VodState::seriesInfo(Ptr<Series> series) {
    const qint64 key = series ? series->seriesId() : 0;
    return details<SeriesInfo, Series>(std::move(series), key);
}

// Empty when no playlist is selected, as the address is built from its source.
QString VodState::movieUrl(const Movie& movie) const {
    const auto source = selected();
    return source ? loader_.xtream(*source).movieUrl(movie) : QString();
}

QString VodState::episodeUrl(const Episode& episode) const {
    const auto source = selected();
    return source ? loader_.xtream(*source).episodeUrl(episode) : QString();
}

} // namespace velmor
