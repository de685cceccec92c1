/*
 * Keeps the movie and series state of the selected playlist in one snapshot and announces each new
 * state through changed(). App changes lead to sync(), which empties the state when the playlist
 * differs and starts load(); that reads the preferences and the resume store first, then fetches
 * both catalogues side by side. Work that waits can outlive the feed or the selection, so
 * coroutines hold a QPointer to the feed, and loading also asks stale() before it writes.
 * Favourites, resume entries and the list handed to the player pass through here as well.
 */
#include "vodfeed.h"

#include "app.h"
#include "appstate.h"
#include "errors.h"
#include "vodbrowsermodel.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcVod, "velmor.vod")

namespace velmor::ui {

namespace {
// Turns null by itself when the feed is destroyed, so create() then makes a new one instead of
// returning a dangling pointer.
QPointer<VodFeed> sharedFeed;
}

void VodFeed::setShared(VodFeed* feed) {
    sharedFeed = feed;
}

VodFeed* VodFeed::create(QQmlEngine*, QJSEngine*) {
    // One feed for the engine's singleton and the C++ view models alike; it lives for the run.
    if (!sharedFeed) sharedFeed = new VodFeed(App::instance() ? App::instance()->appState() : nullptr);
    // The feed has no parent, so without this the QML engine could take ownership and delete an
    // object the C++ view models still use.
    QQmlEngine::setObjectOwnership(sharedFeed, QQmlEngine::CppOwnership);
    return sharedFeed;
}

void VodFeed::setSnapshot(VodSnapshot snapshot) {
    // The cast below shares the snapshot's own store instead of copying it. It is valid only for a
    // store created as non-const, because saves modify it.
    snap_ = std::move(snapshot);
    // The screens read the store through the snapshot; the feed stays its one writer.
    progress_ = std::const_pointer_cast<WatchProgress>(snap_.progress);
    Q_EMIT changed();
}

VodFeed::VodFeed(AppState* app, QObject* parent)
    : QObject(parent)
    , app_(app)
    , http_(new QNetworkAccessManager(this))
    , loader_(http_) {
    if (app_) {
        connect(app_, &AppState::changed, this, &VodFeed::sync);
        connect(app_, &AppState::showAdultChanged, this, &VodFeed::sync);
    }
    // Picks up a playlist that is already active, without waiting for the app's next signal.
    sync();
}

void VodFeed::attach(VodBrowserModel* model) {
    if (!model) return;
    // Hands over the present state at once; the connection below only covers later changes. With
    // the model as its context, that connection ends when the model is destroyed.
    model->setSnapshot(snap_);
    connect(this, &VodFeed::changed, model, [this, model] { model->setSnapshot(snap_); });
    connect(model, &VodBrowserModel::favoriteToggled, this, [this, model](const QString& id) {
        toggleFavorite(model->kind() == VodBrowserModel::Movies, id);
    });
    connect(model, &VodBrowserModel::retryRequested, this, &VodFeed::reload);
    connect(model, &VodBrowserModel::dismissRequested, this, [this](const QString& key) {
        // A QCoro task starts running when it is called and goes on after its Task object is
        // dropped, so the result can be ignored here.
        auto t = dismissProgress(key);
        Q_UNUSED(t);
    });
    // onSortChosen is a plain function, not a Qt connection, so nothing removes it when the feed
    // goes; the guarded pointer makes it do nothing then.
    QPointer<VodFeed> self(this);
    model->onSortChosen = [self](const QString& key) {
        if (!self || !self->app_) return;
        auto t = self->app_->setVodSort(key);
        Q_UNUSED(t);
    };
}

void VodFeed::refreshSwitches() {
    if (!app_) return;
    snap_.adult = app_->showAdult();
    snap_.sort = app_->vodSort();
    const auto& account = app_->account();
    // Filled whenever the end date is known, whether or not it has passed; listExpired is what
    // tells that a load failed for that reason.
    snap_.expiredText = account && account->expiresAt
                            ? friendlyError(ListExpiredException(account->expiresAt), {})
                            : QString();
}

void VodFeed::sync() {
    std::optional<qint64> p;
    // A playlist counts only in the ready phase. Otherwise p stays empty, and the state below is
    // emptied without a load.
    if (app_ && app_->phase() == Phase::ready && app_->active()) p = app_->active()->id;
    refreshSwitches();
    // For the same playlist only the switches are passed on; the libraries stay and nothing is
    // fetched again.
    if (p == observed_) {
        Q_EMIT changed();
        return;
    }
    observed_ = p;
    // refreshSwitches() has just set these three on the old snapshot, so they are carried over the
    // reset.
    const bool adult = snap_.adult;
    const QString sort = snap_.sort;
    const QString expired = snap_.expiredText;
    snap_ = VodSnapshot{};
    snap_.adult = adult;
    snap_.sort = sort;
    snap_.expiredText = expired;
    progress_.reset();
    movieInfo_.clear();
    seriesInfo_.clear();
    if (p) {
        snap_.playlistId = *p;
        snap_.panel = app_->active()->type == SourceType::xtream;
        start(false);
    }
    Q_EMIT changed();
}

void VodFeed::start(bool force) {
    if (!observed_) return;
    auto t = load(*observed_, force);
    Q_UNUSED(t);
}

QCoro::Task<void> VodFeed::load(qint64 playlistId, bool force) {
    QPointer<VodFeed> self(this);
    try {
        auto prefsTask = LibraryPrefs::load(playlistId);
        LibraryPrefs prefs = co_await prefsTask;
        auto progressTask = WatchProgress::load(playlistId);
        auto progress = co_await progressTask;
        // Either wait may have outlasted the feed or the selection. The pointer is tested first
        // because stale() is a member call.
        if (!self || stale(playlistId)) co_return;
        prefs_ = std::move(prefs);
        progress_ = std::move(progress);
        snap_.progress = progress_;
        snap_.favoriteMovies = prefs_->favoriteMovies();
        snap_.favoriteSeries = prefs_->favoriteSeries();
        const QStringList hm = prefs_->hiddenMovieCategories();
        const QStringList hs = prefs_->hiddenSeriesCategories();
        snap_.hiddenMovieCategories = int(hm.size());
        snap_.hiddenSeriesCategories = int(hs.size());
    } catch (const std::exception& e) {
        // Failing to read the preferences or the resume store is only logged; the catalogues are
        // still loaded.
        qCDebug(lcVod) << "vod error:" << e.what();
        if (!self || stale(playlistId)) co_return;
    }
    if (!app_ || !app_->active() || app_->active()->type != SourceType::xtream) {
        Q_EMIT changed();
        co_return;
    }
    if (force) {
        movieInfo_.clear();
        seriesInfo_.clear();
    }
    const PlaylistSource source = *app_->active();
    // Set and announced before the two tasks are created, because they start running at once and
    // clear their own flag at the end.
    snap_.moviesLoading = snap_.seriesLoading = true;
    snap_.moviesError.clear();
    snap_.seriesError.clear();
    snap_.listExpired = false;
    Q_EMIT changed();

    const auto hiddenSet = [](const QStringList& ids) {
        return std::make_shared<const QSet<QString>>(ids.begin(), ids.end());
    };
    const QStringList hm = prefs_ ? prefs_->hiddenMovieCategories() : QStringList{};
    const QStringList hs = prefs_ ? prefs_->hiddenSeriesCategories() : QStringList{};
    // Both kinds at once; each applies its own result when it ends.
    auto moviesTask = [](QPointer<VodFeed> self, CatalogLoader loader, PlaylistSource source, qint64 id,
                         std::shared_ptr<const QSet<QString>> hidden) -> QCoro::Task<void> {
        // The lambda has no captures on purpose: parameters are copied into the coroutine's frame,
        // while captures would die with the temporary lambda at the first suspension.
        try {
            auto t = loader.movies(source);
            MovieCatalog c = co_await t;
            if (!self || self->stale(id)) co_return;
            auto lib = std::make_shared<MovieLibrary>(std::make_shared<const MovieCatalog>(std::move(c)));
            lib->setHidden(hidden);
            self->snap_.movies = lib;
        } catch (const std::exception& e) {
            // A late failure returns without touching the loading flag, which by then belongs to
            // another playlist's load.
            if (!self || self->stale(id)) co_return;
            self->snap_.moviesError = friendlyError(e, QStringLiteral("Filmler yüklenemedi"));
            // Either kind can raise this shared flag; load() lowers it before both start.
            if (dynamic_cast<const ListExpiredException*>(&e)) self->snap_.listExpired = true;
        }
        self->snap_.moviesLoading = false;
        Q_EMIT self->changed();
    }(self, loader_, source, playlistId, hiddenSet(hm));
    auto seriesTask = [](QPointer<VodFeed> self, CatalogLoader loader, PlaylistSource source, qint64 id,
                         std::shared_ptr<const QSet<QString>> hidden) -> QCoro::Task<void> {
        try {
            auto t = loader.series(source);
            SeriesCatalog c = co_await t;
            if (!self || self->stale(id)) co_return;
            auto lib = std::make_shared<SeriesLibrary>(std::make_shared<const SeriesCatalog>(std::move(c)));
            lib->setHidden(hidden);
            self->snap_.series = lib;
        } catch (const std::exception& e) {
            if (!self || self->stale(id)) co_return;
            self->snap_.seriesError = friendlyError(e, QStringLiteral("Diziler yüklenemedi"));
            if (dynamic_cast<const ListExpiredException*>(&e)) self->snap_.listExpired = true;
        }
        self->snap_.seriesLoading = false;
        Q_EMIT self->changed();
    }(self, loader_, source, playlistId, hiddenSet(hs));
    // Both tasks are already running, so waiting for them in turn takes only as long as the slower
    // one.
    co_await moviesTask;
    co_await seriesTask;
}

bool VodFeed::isFavorite(bool movie, const QString& id) const {
    return (movie ? snap_.favoriteMovies : snap_.favoriteSeries).contains(id);
}

bool VodFeed::toggleFavorite(bool movie, const QString& id) {
    // Changes the snapshot's list in place, so the screens see the toggle at once while the write
    // runs unawaited. Appending keeps the order in which favourites were set.
    QStringList& set = movie ? snap_.favoriteMovies : snap_.favoriteSeries;
    const bool added = !set.contains(id);
    if (added)
        set.append(id);
    else
        set.removeAll(id);
    if (prefs_) {
        auto t = movie ? prefs_->setFavoriteMovies(set) : prefs_->setFavoriteSeries(set);
        Q_UNUSED(t);
    }
    Q_EMIT changed();
    return added;
}

QCoro::Task<void> VodFeed::saveProgress(ProgressEntry entry, bool notify) {
    // The copy keeps this store alive across the wait: if sync() drops progress_ meanwhile, the
    // entry still goes to the playlist it was saved for.
    auto progress = progress_;
    if (!progress) co_return;
    QPointer<VodFeed> self(this);
    try {
        auto t = progress->save(std::move(entry));
        co_await t;
    } catch (const std::exception& e) {
        qCDebug(lcVod) << "vod error:" << e.what();
    }
    // Sent after a failed write too; periodic saves pass notify as false, so they do not make the
    // screens rebuild.
    if (self && notify) Q_EMIT self->changed();
}

QCoro::Task<void> VodFeed::dismissProgress(QString key) {
    auto progress = progress_;
    if (!progress) co_return;
    const auto entry = progress->entry(key);
    if (!entry) co_return;
    QPointer<VodFeed> self(this);
    try {
        auto t = progress->dismiss(*entry);
        co_await t;
    } catch (const std::exception& e) {
        qCDebug(lcVod) << "vod error:" << e.what();
    }
    if (self) Q_EMIT self->changed();
}

QCoro::Task<MovieInfo> VodFeed::movieInfo(Ptr<Movie> movie) {
    // Answers from the cache when it can. A failed fetch gives an empty MovieInfo that is not
    // cached, so the next call asks again.
    if (const auto it = movieInfo_.constFind(movie->streamId()); it != movieInfo_.cend()) co_return *it;
    if (!app_ || !app_->active()) co_return MovieInfo{};
    QPointer<VodFeed> self(this);
    const qint64 id = movie->streamId();
    try {
        auto t = loader_.xtream(*app_->active()).movieInfo(*movie);
        MovieInfo info = co_await t;
        if (self) self->movieInfo_.insert(id, info);
        co_return info;
    } catch (const std::exception& e) {
        qCDebug(lcVod) << "vod error:" << e.what();
    }
    co_return MovieInfo{};
}

QCoro::Task<SeriesInfo> VodFeed::seriesInfo(Ptr<Series> series) {
    if (const auto it = seriesInfo_.constFind(series->seriesId()); it != seriesInfo_.cend()) co_return *it;
    // Unlike movieInfo(), this lets errors reach the caller, both this one and those of the fetch.
    if (!app_ || !app_->active()) throw XtreamException(QStringLiteral("Liste seçili değil"));
    QPointer<VodFeed> self(this);
    const qint64 id = series->seriesId();
    auto t = loader_.xtream(*app_->active()).seriesInfo(*series);
    SeriesInfo info = co_await t;
    if (self) self->seriesInfo_.insert(id, info);
    co_return info;
}

void VodFeed::setPending(QList<VodItemRequest> items, std::chrono::seconds start) {
    pending_ = std::move(items);
    pendingStart_ = start;
}

// Hands the list over once: it is moved out and the start reset, so a second call gets an empty
// list and a start of 0.
std::pair<QList<VodItemRequest>, std::chrono::seconds> VodFeed::takePending() {
    auto out = std::make_pair(std::move(pending_), pendingStart_);
    pending_.clear();
    pendingStart_ = std::chrono::seconds(0);
    return out;
}

QString VodFeed::movieUrl(const Movie& movie) const {
    return app_ && app_->active() ? loader_.xtream(*app_->active()).movieUrl(movie) : QString();
}

QString VodFeed::episodeUrl(const Episode& episode) const {
    return app_ && app_->active() ? loader_.xtream(*app_->active()).episodeUrl(episode) : QString();
}

} // namespace velmor::ui
