// SPDX-License-Identifier: GPL-3.0-or-later
#include "homeviewmodel.h"

#include "daysleft.h"
#include "format.h"

#include "appstate.h"
#include "channellistmodel.h"
#include "playback.h"
#include "vodstate.h"

namespace velmor::ui {

// Turns application and library state into what the home tab shows, and passes the tab's actions
// back. Static functions decide counters, account strip and shelves on plain values; the getters
// feed them live state on each read. Library data takes another path: syncVod copies it into the
// shelf models and facts_, then emits changed so that bindings read again. Without an AppState the
// getters fall back to dashes and hidden parts.
HomeViewModel::HomeViewModel(QObject* parent)
    : HomeViewModel(nullptr, nullptr, parent) {}

HomeViewModel::HomeViewModel(AppState* state, VodState* vod, QObject* parent)
    : QObject(parent)
    , state_(state)
    , vod_(vod) {
    refresh_.setWork(RefreshRunner::appReload(state, vod));
    connect(&refresh_, &RefreshRunner::runningChanged, this, &HomeViewModel::refreshingChanged);
    connect(&refresh_, &RefreshRunner::finished, this, &HomeViewModel::refreshed);
    // The refresh runner is already connected at this point, but favorites_ stays null without a
    // state, so its readers must allow for that.
    if (!state) return;
    connect(state, &AppState::changed, this, &HomeViewModel::changed);
    if (vod) {
        connect(vod, &VodState::changed, this, &HomeViewModel::syncVod);
        // The signal only reports later changes, so what the library already holds is copied once
        // here.
        syncVod();
    }
    favorites_ = new ChannelListModel(state->index(), this);
    favorites_->setSelectionId(QStringLiteral("__fav"));
    connect(favorites_, &ChannelListModel::countChanged, this, &HomeViewModel::changed);
}

HomeViewModel::~HomeViewModel() = default;

// An error shows the dash only while the catalog is empty. With an error, 500 catalog channels and
// 480 visible ones the result is "480". The error test comes first, so a reload after a failure
// keeps the dash instead of "…".
QString HomeViewModel::liveCounter(bool hasError, int catalogChannels, bool loading, int visibleChannels) {
    if (hasError && catalogChannels == 0) return QStringLiteral("—");
    if (loading && visibleChannels == 0) return QStringLiteral("…");
    return QString::number(visibleChannels);
}

// Stricter than liveCounter: an error text gives the dash even when count is 120. Loading with 120
// items still shows "120"; "…" needs a count of zero.
QString HomeViewModel::vodCounter(bool isPanel, const QString& error, bool loading, int count) {
    if (!isPanel || !error.isEmpty()) return QStringLiteral("—");
    if (loading && count == 0) return QStringLiteral("…");
    return QString::number(count);
}

// The strip stays hidden when there is neither an expiry date nor an expired flag. An expired list
// shows it even without an account, using the sentence that has no date.
AccountStripView HomeViewModel::strip(const std::optional<AccountInfo>& account, bool listExpired,
                                      const QDateTime& now, const QTimeZone& zone) {
    AccountStripView v;
    v.expired = listExpired || (account && account->expiredAt(now));
    const std::optional<QDateTime> expiry = account ? account->expiresAt : std::nullopt;
    if (!expiry && !v.expired) return v;
    v.shown = true;
    // The zero default is reached only when v.expired is set, so it never ends up in the suffix.
    const DaysLeft left = expiry ? DaysLeft::between(now, *expiry, zone) : DaysLeft{};
    const QString date = expiry ? formatDate(expiry->toTimeZone(zone)) : QString();
    // Whole days are compared: 6 days 23 hours counts as 6 and warns, exactly 7 days does not.
    v.warning = v.expired || left.days() < 7;
    if (v.expired) {
        v.lead = expiry
                     ? QStringLiteral("Playlist hesabının süresi ") + date + QStringLiteral(" tarihinde doldu")
                     : QStringLiteral("Playlist hesabının süresi dolmuş");
        return v;
    }
    v.lead = QStringLiteral("Playlist aboneliği: ");
    v.date = date;
    if (v.warning)
        v.suffix = left.days() > 0
                       ? QStringLiteral("  · ") + QString::number(left.days()) + QStringLiteral(" gün kaldı")
                       : QStringLiteral("  · bugün bitiyor");
    return v;
}

// The hint ignores recent movies, so counts of 0, 0, 0 and 20 show the recent shelf and the hint
// together.
HomeShelves HomeViewModel::shelves(int continueCount, int favoriteChannelCount, int favoriteVodCount,
                                   int recentMovieCount) {
    HomeShelves s;
    s.continueWatching = continueCount > 0;
    s.favoriteChannels = favoriteChannelCount > 0;
    s.favoriteVod = favoriteVodCount > 0;
    s.recentMovies = recentMovieCount > 0;
    s.hint = !s.continueWatching && !s.favoriteChannels && !s.favoriteVod;
    return s;
}

void HomeViewModel::setVodFacts(const VodFacts& facts) {
    facts_ = facts;
    Q_EMIT changed();
}

// The suffix starts with two spaces for drawing; read as a sentence it needs one. On an expired
// row date and suffix are empty, leaving the lead alone.
QString HomeViewModel::stripText() const {
    const AccountStripView v = stripView();
    return QString(v.lead + v.date + v.suffix).replace(QStringLiteral("  · "), QStringLiteral(" · "));
}

void HomeViewModel::refresh() {
    refresh_.start();
}

namespace {
// False also without a state or an active source, which makes vodCounter return the dash.
bool isPanel(const AppState* state) {
    return state && state->active() && state->active()->type == SourceType::xtream;
}
} // namespace

QString HomeViewModel::liveValue() const {
    if (!state_) return QStringLiteral("—");
    return liveCounter(state_->catalogError().has_value(), int(state_->catalog().items.size()),
                       state_->loading(), state_->visibleChannelCount());
}
QString HomeViewModel::movieValue() const {
    if (!facts_.available) return QStringLiteral("—");
    return vodCounter(isPanel(state_), facts_.moviesError, facts_.moviesLoading, facts_.movieCount);
}
QString HomeViewModel::seriesValue() const {
    if (!facts_.available) return QStringLiteral("—");
    return vodCounter(isPanel(state_), facts_.seriesError, facts_.seriesLoading, facts_.seriesCount);
}
AccountStripView HomeViewModel::stripView() const {
    if (!state_) return {};
    return strip(state_->account(), state_->listExpired(), now());
}
bool HomeViewModel::stripOpensPlaylists() const {
    return state_ && state_->listAccountExpired();
}
HomeShelves HomeViewModel::shelvesView() const {
    const int fav = favorites_ ? favorites_->count() : 0;
    return shelves(facts_.continueCount, fav, facts_.favoriteVodCount, facts_.recentMovieCount);
}
QAbstractItemModel* HomeViewModel::favoriteChannels() const {
    return favorites_;
}

void HomeViewModel::openFavorite(const QString& channelId) {
    if (!state_) return;
    const Ptr<Channel> channel = state_->channelById(channelId);
    if (!channel) return;
    // Done before the player lookup, so the channel is remembered even when no player is
    // available.
    state_->rememberChannel(*channel);
    // Channel up and down in the player then step through the favourites only.
    if (Playback* playback = livePlayback_ ? livePlayback_() : nullptr) {
        auto task = playback->play(channel, state_->favoriteChannels());
        Q_UNUSED(task);
    }
}
bool HomeViewModel::removeFavorite(const QString& channelId) {
    if (!state_) return false;
    const Ptr<Channel> channel = state_->channelById(channelId);
    // The favourite test guards the toggle below, which would otherwise add a channel that is not
    // a favourite.
    if (!channel || !state_->isFavorite(*channel)) return false;
    state_->toggleFavorite(*channel);
    return true;
}
void HomeViewModel::showAllFavorites() {
    if (state_) state_->selectCategory(QStringLiteral("__fav"));
}

namespace {
template <class T> ShelfItem shelfItemOf(const T& item, const std::optional<QString>& image, bool movie) {
    return {item.id(), item.displayName(), {}, image.value_or(QString()), 0, movie};
}
} // namespace

// Gathers the lists first, fills the three models, then publishes the facts. setVodFacts comes
// last because it emits changed, and by then the shelves match the flags derived from their
// counts.
void HomeViewModel::syncVod() {
    if (!vod_) return;
    QList<ShelfItem> resume;
    // An entry with a series id is marked as not a movie.
    for (const ProgressEntry& e : vod_->continueWatching())
        resume.append({e.key, e.title, e.subtitle.value_or(QString()), e.image.value_or(QString()),
                       e.fraction(), !e.seriesId.has_value()});
    QList<ShelfItem> favorites;
    for (const Ptr<Movie>& m : vod_->favoriteMovies())
        favorites.append(shelfItemOf(*m, m->poster(), true));
    for (const Ptr<Series>& s : vod_->favoriteSeries())
        favorites.append(shelfItemOf(*s, s->cover(), false));
    QList<ShelfItem> recent;
    for (const Ptr<Movie>& m : vod_->recentMovies(20))
        recent.append(shelfItemOf(*m, m->poster(), true));
    continue_.setItems(std::move(resume));
    favoriteVod_.setItems(std::move(favorites));
    recent_.setItems(std::move(recent));

    VodFacts f;
    f.available = true;
    f.moviesLoading = vod_->moviesLoading();
    f.seriesLoading = vod_->seriesLoading();
    f.moviesError = vod_->moviesErrorText();
    f.seriesError = vod_->seriesErrorText();
    f.movieCount = vod_->movieCount();
    f.seriesCount = vod_->seriesCount();
    // Read from the models, so these lines must stay after the setItems calls.
    f.continueCount = continue_.count();
    f.favoriteVodCount = favoriteVod_.count();
    f.recentMovieCount = recent_.count();
    setVodFacts(f);
}

void HomeViewModel::clearContinueWatching() {
    clearProgress();
}

// Both pointers are guarded locals because this object may be destroyed while the coroutine is
// suspended; after co_await no member may be touched except through self. Without a library it
// ends early and continueCleared is not emitted.
QCoro::Task<> HomeViewModel::clearProgress() {
    QPointer<HomeViewModel> self(this);
    QPointer<VodState> vod = vod_;
    if (!vod) co_return;
    auto task = vod->dismissAllProgress();
    co_await task;
    // The tab may have gone meanwhile; then nobody is told.
    if (self) Q_EMIT self->continueCleared();
}

} // namespace velmor::ui
