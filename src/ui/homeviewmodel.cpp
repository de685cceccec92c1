/*
 * Turns the shared application state, plus the film and series facts pushed in through
 * setVodFacts, into the texts and shelf switches of the home page. The display rules are functions
 * of plain values, and the getters further down gather the inputs and call them. No result is
 * stored, so a changed signal means the getters must be read again. Without VELMOR_HAVE_STATE the
 * same getters answer with dashes, empty views and null.
 */
#include "homeviewmodel.h"

#include "app.h"
#include "daysleft.h"
#include "format.h"

#ifdef VELMOR_HAVE_STATE
#include "appstate.h"
#include "channellistmodel.h"
#endif

namespace velmor::ui {

HomeViewModel::HomeViewModel(QObject* parent)
    : HomeViewModel(App::instance()->appState(), parent) {}

HomeViewModel::HomeViewModel(AppState* state, QObject* parent)
    : QObject(parent)
    , state_(state) {
    // Wired before the null check below, so the runner's signals are forwarded even when there is
    // no state.
    refresh_.setWork(RefreshRunner::appReload(state));
    connect(&refresh_, &RefreshRunner::runningChanged, this, &HomeViewModel::refreshingChanged);
    connect(&refresh_, &RefreshRunner::finished, this, &HomeViewModel::refreshed);
#ifdef VELMOR_HAVE_STATE
    if (!state) return;
    connect(state, &AppState::changed, this, &HomeViewModel::changed);
    favorites_ = new ChannelListModel(state->index(), this);
    // The same id that showAllFavorites selects, so the shelf and the full list show one category.
    favorites_->setSelectionId(QStringLiteral("__fav"));
    // The count decides in shelvesView whether the shelf appears, so a change of it must reach the
    // page too.
    connect(favorites_, &ChannelListModel::countChanged, this, &HomeViewModel::changed);
#endif
}

HomeViewModel::~HomeViewModel() = default;

QString HomeViewModel::liveCounter(bool hasError, int catalogChannels, bool loading, int visibleChannels) {
    // An error hides the number only when the catalogue is empty: after a failed reload with 500
    // channels still held, the visible count stays on show.
    if (hasError && catalogChannels == 0) return QStringLiteral("—");
    if (loading && visibleChannels == 0) return QStringLiteral("…");
    return QString::number(visibleChannels);
}

QString HomeViewModel::vodCounter(bool isPanel, const QString& error, bool loading, int count) {
    // Stricter than the live counter: an error gives the dash even when count is above zero.
    if (!isPanel || !error.isEmpty()) return QStringLiteral("—");
    if (loading && count == 0) return QStringLiteral("…");
    return QString::number(count);
}

AccountStripView HomeViewModel::strip(const std::optional<AccountInfo>& account, bool listExpired,
                                      const QDateTime& now, const QTimeZone& zone) {
    AccountStripView v;
    // Either source is enough, so a list can count as expired with no account or no expiry date
    // known.
    v.expired = listExpired || (account && account->expiredAt(now));
    const std::optional<QDateTime> expiry = account ? account->expiresAt : std::nullopt;
    if (!expiry && !v.expired) return v;
    v.shown = true;
    // The empty DaysLeft arises only when the list has expired without a date; the warning test
    // below then stops at v.expired and does not read it.
    const DaysLeft left = expiry ? DaysLeft::between(now, *expiry, zone) : DaysLeft{};
    const QString date = expiry ? formatDate(expiry->toTimeZone(zone)) : QString();
    // Six days left warns, seven does not.
    v.warning = v.expired || left.days() < 7;
    if (v.expired) {
        v.lead = expiry
                     ? QStringLiteral("Liste hesabının süresi ") + date + QStringLiteral(" tarihinde doldu")
                     : QStringLiteral("Liste hesabının süresi dolmuş");
        // The whole message is in lead here; date and suffix keep their defaults.
        return v;
    }
    v.lead = QStringLiteral("Liste aboneliği: ");
    v.date = date;
    // With 3 days left the suffix reads "3 gün kaldı"; at 0, not yet expired, it says the list
    // ends today.
    if (v.warning)
        v.suffix = left.days() > 0
                       ? QStringLiteral("  · ") + QString::number(left.days()) + QStringLiteral(" gün kaldı")
                       : QStringLiteral("  · bugün bitiyor");
    return v;
}

HomeShelves HomeViewModel::shelves(int continueCount, int favoriteChannelCount, int favoriteVodCount,
                                   int recentMovieCount) {
    HomeShelves s;
    s.continueWatching = continueCount > 0;
    s.favoriteChannels = favoriteChannelCount > 0;
    s.favoriteVod = favoriteVodCount > 0;
    s.recentMovies = recentMovieCount > 0;
    // Recent movies do not count: shelves(0, 0, 0, 12) shows both that shelf and the hint.
    s.hint = !s.continueWatching && !s.favoriteChannels && !s.favoriteVod;
    return s;
}

void HomeViewModel::setVodFacts(const VodFacts& facts) {
    vod_ = facts;
    Q_EMIT changed();
}

QString HomeViewModel::stripText() const {
    const AccountStripView v = stripView();
    // The suffix starts with two spaces before its dot; the joined text keeps one.
    return QString(v.lead + v.date + v.suffix).replace(QStringLiteral("  · "), QStringLiteral(" · "));
}

void HomeViewModel::refresh() {
    refresh_.start();
}

#ifdef VELMOR_HAVE_STATE
namespace {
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
    if (!vod_.available) return QStringLiteral("—");
    return vodCounter(isPanel(state_), vod_.moviesError, vod_.moviesLoading, vod_.movieCount);
}
QString HomeViewModel::seriesValue() const {
    if (!vod_.available) return QStringLiteral("—");
    return vodCounter(isPanel(state_), vod_.seriesError, vod_.seriesLoading, vod_.seriesCount);
}
AccountStripView HomeViewModel::stripView() const {
    if (!state_) return {};
    return strip(state_->account(), state_->listExpired(), now());
}
bool HomeViewModel::stripOpensPlaylists() const {
    return state_ && state_->listAccountExpired();
}
HomeShelves HomeViewModel::shelvesView() const {
    // Without a state no model is created, and the shelf counts as empty.
    const int fav = favorites_ ? favorites_->count() : 0;
    return shelves(vod_.continueCount, fav, vod_.favoriteVodCount, vod_.recentMovieCount);
}
QAbstractItemModel* HomeViewModel::favoriteChannels() const {
    return favorites_;
}

void HomeViewModel::openFavorite(const QString& channelId) {
    if (!state_) return;
    if (const Ptr<Channel> channel = state_->channelById(channelId)) state_->rememberChannel(*channel);
}
bool HomeViewModel::removeFavorite(const QString& channelId) {
    if (!state_) return false;
    const Ptr<Channel> channel = state_->channelById(channelId);
    // The call below is a toggle, so without this test removing a channel that is not a favourite
    // would add it.
    if (!channel || !state_->isFavorite(*channel)) return false;
    state_->toggleFavorite(*channel);
    return true;
}
void HomeViewModel::showAllFavorites() {
    if (state_) state_->selectCategory(QStringLiteral("__fav"));
}
#else
QString HomeViewModel::liveValue() const {
    return QStringLiteral("—");
}
QString HomeViewModel::movieValue() const {
    return QStringLiteral("—");
}
QString HomeViewModel::seriesValue() const {
    return QStringLiteral("—");
}
AccountStripView HomeViewModel::stripView() const {
    return {};
}
bool HomeViewModel::stripOpensPlaylists() const {
    return false;
}
HomeShelves HomeViewModel::shelvesView() const {
    return shelves(0, 0, 0, 0);
}
QAbstractItemModel* HomeViewModel::favoriteChannels() const {
    return nullptr;
}
void HomeViewModel::openFavorite(const QString&) {}
bool HomeViewModel::removeFavorite(const QString&) {
    return false;
}
void HomeViewModel::showAllFavorites() {}
#endif

} // namespace velmor::ui
