// SPDX-License-Identifier: GPL-3.0-or-later
#include "vodfeed.h"

#include "app.h"
#include "appstate.h"
#include "errors.h"
#include "vodbrowsermodel.h"

#include <QLoggingCategory>
#include <QQmlEngine>

// Failed progress writes are logged here at debug level and go no further.
Q_LOGGING_CATEGORY(lcVod, "velmor.vod")

namespace velmor::ui {

namespace {
// Holds no ownership. It turns null if the feed is deleted, and create() then makes a new one.
QPointer<VodFeed> sharedFeed;
}

void VodFeed::setShared(VodFeed* feed) {
    sharedFeed = feed;
}

VodFeed* VodFeed::create(QQmlEngine*, QJSEngine*) {
    // One feed for the engine's singleton and the C++ view models alike, over the application's
    // one VOD state; it lives for the run.
    if (!sharedFeed) {
        App* app = App::instance();
        // Without an App, or with a VOD state of another type, the null passed here makes the feed
        // build its own VodState.
        sharedFeed = new VodFeed(app ? app->appState() : nullptr,
                                 app ? qobject_cast<VodState*>(app->vodState()) : nullptr);
    }
    // The engine would otherwise take ownership of the singleton and delete it on teardown, while
    // C++ code still uses it.
    QQmlEngine::setObjectOwnership(sharedFeed, QQmlEngine::CppOwnership);
    return sharedFeed;
}

VodFeed::VodFeed(AppState* app, VodState* state, QObject* parent)
    : QObject(parent)
    , app_(app)
    , state_(state ? state : new VodState(app, this)) {
    connect(state_, &VodState::changed, this, &VodFeed::rebuild);
    if (app_) {
        connect(app_, &AppState::changed, this, &VodFeed::rebuild);
        connect(app_, &AppState::showAdultChanged, this, &VodFeed::rebuild);
    }
    rebuild();
}

void VodFeed::setSnapshot(VodSnapshot snapshot) {
    // Both fields are set before adopt(), so a rebuild it may trigger already works with the new
    // switches.
    fixed_ = snapshot;
    fixedFor_ = state_->observedPlaylist();
    // The screens read the store through the snapshot; the state stays its one writer.
    state_->adopt(snapshot.movies, snapshot.series,
                  std::const_pointer_cast<WatchProgress>(snapshot.progress));
    rebuild();
}

void VodFeed::rebuild() {
    if (!state_) return;
    // Two empty ids count as the same playlist. If the snapshot came while playlist 3 was observed
    // and the state moves to 5, it is dropped for good; going back to 3 does not restore it.
    if (fixed_ && fixedFor_ != state_->observedPlaylist()) fixed_.reset();
    VodSnapshot s;
    if (fixed_) {
        s.playlistId = fixed_->playlistId;
        s.panel = fixed_->panel;
        s.adult = fixed_->adult;
        s.sort = fixed_->sort;
        s.moviesLoading = fixed_->moviesLoading;
        s.seriesLoading = fixed_->seriesLoading;
        s.moviesError = fixed_->moviesError;
        s.seriesError = fixed_->seriesError;
        s.listExpired = fixed_->listExpired;
        s.expiredText = fixed_->expiredText;
    } else {
        if (app_) {
            s.adult = app_->showAdult();
            s.sort = app_->vodSort();
            const auto& account = app_->account();
            // Filled whenever the account has an expiry date, even if the list has not expired.
            // Readers must check listExpired.
            if (account && account->expiresAt)
                s.expiredText = friendlyError(ListExpiredException(account->expiresAt), {});
        }
        if (const auto p = state_->observedPlaylist(); p && app_ && app_->active()) {
            s.playlistId = *p;
            s.panel = app_->active()->type == SourceType::xtream;
        }
        s.moviesLoading = state_->moviesLoading();
        s.seriesLoading = state_->seriesLoading();
        s.moviesError = state_->moviesErrorText();
        s.seriesError = state_->seriesErrorText();
        s.listExpired = state_->listExpired();
    }
    // Libraries, favourites, counts and progress come from the state in both cases, so a favourite
    // toggled over a handed-in snapshot still shows.
    s.movies = state_->movies();
    s.series = state_->series();
    s.favoriteMovies = state_->favoriteMovieIds();
    s.favoriteSeries = state_->favoriteSeriesIds();
    s.hiddenMovieCategories = int(state_->hiddenMovieCategories().size());
    s.hiddenSeriesCategories = int(state_->hiddenSeriesCategories().size());
    s.progress = state_->progress();
    // Replaced whole before the signal, so a listener calling snapshot() in its slot reads the new
    // data.
    snap_ = std::move(s);
    Q_EMIT changed();
}

void VodFeed::attach(VodBrowserModel* model) {
    if (!model) return;
    // Pushed at once, since changed() brings only later updates.
    model->setSnapshot(snap_);
    connect(this, &VodFeed::changed, model, [this, model] { model->setSnapshot(snap_); });
    connect(model, &VodBrowserModel::favoriteToggled, this, [this, model](const QString& id) {
        toggleFavorite(model->kind() == VodBrowserModel::Movies, id);
    });
    connect(model, &VodBrowserModel::retryRequested, this, &VodFeed::reload);
    connect(model, &VodBrowserModel::dismissRequested, this, [this](const QString& key) {
        auto t = dismissProgress(key);
        Q_UNUSED(t);
    });
    QPointer<VodFeed> self(this);
    // A plain callback, not a connection, so Qt does not cut it when the feed dies. The guarded
    // pointer does that job.
    model->onSortChosen = [self](const QString& key) {
        if (!self || !self->app_) return;
        auto t = self->app_->setVodSort(key);
        Q_UNUSED(t);
    };
}

void VodFeed::reload() {
    if (state_) state_->reload();
}

bool VodFeed::isFavorite(bool movie, const QString& id) const {
    return (movie ? snap_.favoriteMovies : snap_.favoriteSeries).contains(id);
}

bool VodFeed::toggleFavorite(bool movie, const QString& id) {
    return state_ && state_->toggleFavorite(movie ? VodKind::movies : VodKind::series, id);
}

QCoro::Task<void> VodFeed::saveProgress(ProgressEntry entry, bool notify) {
    QPointer<VodState> state = state_;
    if (!state) co_return;
    try {
        auto t = state->saveProgress(std::move(entry), notify);
        // Exceptions stop here. The player session awaits this task before releasing its player,
        // and a throw would skip that release.
        co_await t;
    } catch (const std::exception& e) {
        qCDebug(lcVod) << "vod error:" << e.what();
    }
}

QCoro::Task<void> VodFeed::dismissProgress(QString key) {
    QPointer<VodState> state = state_;
    if (!state) co_return;
    // The state wants the whole entry, so the key is resolved first. An unknown key ends quietly.
    const auto entry = state->progressOf(key);
    if (!entry) co_return;
    try {
        auto t = state->dismissProgress(*entry);
        co_await t;
    } catch (const std::exception& e) {
        qCDebug(lcVod) << "vod error:" << e.what();
    }
}

QCoro::Task<MovieInfo> VodFeed::movieInfo(Ptr<Movie> movie) {
    if (!state_) co_return MovieInfo{};
    auto t = state_->movieInfo(std::move(movie));
    MovieInfo info = co_await t;
    co_return info;
}

QCoro::Task<SeriesInfo> VodFeed::seriesInfo(Ptr<Series> series) {
    // Throws where movieInfo() returns an empty record. The detail screen catches it and shows a
    // problem text.
    if (!state_) throw XtreamException(QStringLiteral("Playlist seçili değil"));
    auto t = state_->seriesInfo(std::move(series));
    SeriesInfo info = co_await t;
    co_return info;
}

void VodFeed::rememberSeriesInfo(qint64 seriesId, SeriesInfo info) {
    if (state_) state_->rememberSeriesInfo(seriesId, std::move(info));
}

void VodFeed::setPending(QList<VodItemRequest> items, std::chrono::seconds start) {
    pending_ = std::move(items);
    pendingStart_ = start;
}

// Empties the slot, so a second call gets an empty list and start 0. The explicit clear is needed
// because a moved-from list has no promised content.
std::pair<QList<VodItemRequest>, std::chrono::seconds> VodFeed::takePending() {
    auto out = std::make_pair(std::move(pending_), pendingStart_);
    pending_.clear();
    pendingStart_ = std::chrono::seconds(0);
    return out;
}

QString VodFeed::movieUrl(const Movie& movie) const {
    return state_ ? state_->movieUrl(movie) : QString();
}

QString VodFeed::episodeUrl(const Episode& episode) const {
    return state_ ? state_->episodeUrl(episode) : QString();
}

} // namespace velmor::ui
