// SPDX-License-Identifier: GPL-3.0-or-later
#include "liveviewmodel.h"

#include "playback.h"
#include "toasthost.h"
#include "vmetrics.h"

#include <QPointer>

#include "appstate.h"

namespace velmor::ui {

namespace {
// Turns the catalog index, the state of the catalog load and the live player into what the live
// screen shows, and turns taps, typing and tab changes back into calls on them. Getters compute
// from the index, the list models and the player callbacks when asked, so a change signal just
// tells the screen to read again. Index changes arrive through onIndexChanged, load changes
// through setLoad and player changes through playbackNotified. attach builds the list models that
// many getters rely on, which is why the constructor already calls it. The first two paths and a
// tab change also try to resume the last channel, and one flag keeps that to a single attempt per
// playlist.
const QString allId = QStringLiteral("__all");
const QString favId = QStringLiteral("__fav");
const QString recentId = QStringLiteral("__recent");
const QString newId = QStringLiteral("__new");

QVariantMap shortcut(const QString& id, const QString& label, const QString& icon) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("label"), label}, {QStringLiteral("icon"), icon}};
}
} // namespace

LiveViewModel::LiveViewModel(QObject* parent)
    : LiveViewModel(nullptr, nullptr, parent) {}

LiveViewModel::LiveViewModel(CatalogIndex* index, AppState* app, QObject* parent)
    : QObject(parent) {
    // A restart by further typing pushes the timeout back: with letters at 0, 100 and 200 ms the
    // query settles once, at about 450 ms.
    debounce_.setSingleShot(true);
    debounce_.setTimerType(Qt::PreciseTimer);
    debounce_.setInterval(kDebounceMs);
    connect(&debounce_, &QTimer::timeout, this, &LiveViewModel::settle);
    // An index made here is a child of this object, so it lives as long as the view model, even
    // after a later attach puts another in its place.
    attach(index ? index : new CatalogIndex(this), app);
}

void LiveViewModel::setPlayback(Playback* playback) {
    // Names this object as receiver, so it also removes the lambda connected below with this as
    // its context. Setting the same Playback twice therefore does not double the notifications.
    if (playback_) disconnect(playback_, nullptr, this, nullptr);
    // The buffering signal is sent by the inner player, not by the Playback, so the call above
    // does not reach it and it needs its own handle.
    disconnect(buffering_);
    playback_ = playback;
    if (!playback) return;
    connect(playback, &Playback::changed, this, &LiveViewModel::playbackNotified);
    // A step to a ready neighbour swaps the player: its buffering is what counts from then on.
    auto follow = [this, playback] {
        disconnect(buffering_);
        buffering_ = connect(playback->player(), &MpvPlayer::bufferingChanged, this, &LiveViewModel::playbackNotified);
    };
    // Run once by hand for the player that is there already; playerChanged reports later swaps.
    follow();
    connect(playback, &Playback::playerChanged, this, follow);
    // Connected after follow, and slots run in connection order: when the screen reads again, the
    // buffering connection has already moved to the new player.
    connect(playback, &Playback::playerChanged, this, &LiveViewModel::playbackNotified);
}

// Speaks to shownOn_, the object that was told the page shows, because setPlayback may have
// replaced playback_ since then.
LiveViewModel::~LiveViewModel() {
    // The screen going away (the shell replaced, a playlist screen over it) closes the page: its
    // ready neighbours go with it.
    if (activeTab_ && shownOn_) shownOn_->setPageShown(false);
}

// Needs a non-null index; app may be null. The models belong to the index they were built on, so a
// repeated call deletes them and builds new ones, and pointers taken from the getters before are
// then dead.
void LiveViewModel::attach(CatalogIndex* index, AppState* app) {
    if (index_) disconnect(index_, nullptr, this, nullptr);
    delete channels_;
    delete results_;
    delete recent_;
    delete recentAll_;
    delete categories_;
    index_ = index;
    app_ = app;
    // The starting point for onIndexChanged: without it the first change of the new index would be
    // taken for a switch of category.
    listCategory_ = index->categoryId();
    // Before the list models: the list saves its position while it still shows the old rows.
    connect(index, &CatalogIndex::changed, this, &LiveViewModel::onIndexChanged);
    channels_ = new ChannelListModel(index, this);
    results_ = new ChannelListModel(index, this);
    recentAll_ = new ChannelListModel(index, this);
    recentAll_->setSelectionId(recentId);
    recent_ = new FirstRowsModel(kRecentShown, this);
    recent_->setSourceModel(recentAll_);
    categories_ = new CategoryListModel(index, this);
    connect(results_, &ChannelListModel::countChanged, this, &LiveViewModel::stateChanged);
    connect(channels_, &ChannelListModel::countChanged, this, &LiveViewModel::stateChanged);
    connect(recent_, &FirstRowsModel::countChanged, this, &LiveViewModel::stateChanged);
    if (app) {
        const auto readLoad = [this] {
            if (!app_) return;
            Load l;
            l.loading = app_->loading();
            l.catalogError = app_->catalogErrorText();
            l.listExpired = app_->listExpired();
            l.playlistName = app_->active() ? app_->active()->name : QString();
            const std::optional<qint64> id =
                app_->active() ? std::optional(app_->active()->id) : std::nullopt;
            // The first playlist seen is just recorded. Going from playlist 1 to 2 resets the tab
            // at once; going from 1 to none resets it there, and a later 2 counts as a first one
            // again, with nothing left to reset.
            if (id != playlistId_) {
                const bool first = !playlistId_;
                playlistId_ = id;
                if (!first) startAfresh();
            }
            // Comes after startAfresh, since setLoad ends in maybeResume, which does nothing until
            // resumed_ has been cleared for the new playlist.
            setLoad(l);
        };
        connect(app, &AppState::changed, this, readLoad);
        // The state may have been loaded before this connection existed, so its present values are
        // read without waiting for a signal.
        readLoad();
    }
    Q_EMIT stateChanged();
}

void LiveViewModel::setPlayer(Player player) {
    player_ = std::move(player);
    playbackNotified();
}

void LiveViewModel::playbackNotified() {
    Q_EMIT playbackChanged();
}

void LiveViewModel::setLoad(Load load) {
    // Compared before the move below, which overwrites load_ and leaves the strings in load
    // unspecified.
    const bool same = load.loading == load_.loading && load.catalogError == load_.catalogError &&
                      load.listExpired == load_.listExpired && load.playlistName == load_.playlistName;
    load_ = std::move(load);
    if (!same) Q_EMIT loadChanged();
    // Tried even when no load value differs, because resuming also depends on the index having a
    // filled catalog.
    maybeResume();
}

void LiveViewModel::onIndexChanged() {
    // The index reports many kinds of change with one signal; comparing with the remembered id
    // picks out a switch of category.
    if (index_ && index_->categoryId() != listCategory_) {
        // Sends the id being left, so the scroll position is saved under the right key.
        // listSwitched follows once listCategory_ holds the new id.
        Q_EMIT listSwitching(listCategory_);
        listCategory_ = index_->categoryId();
        Q_EMIT listSwitched();
    }
    Q_EMIT stateChanged();
    maybeResume();
}

// ---- layout -------------------------------------------------------------------------------------

Arrangement::Value LiveViewModel::arrangementFor(qreal width) {
    // Tested from the widest down with inclusive lower bounds: a width exactly at kExpandedWidth
    // is Wide, one just below it is Medium.
    if (width >= VMetrics::kExpandedWidth) return Arrangement::Wide;
    if (width >= VMetrics::kMediumWidth) return Arrangement::Medium;
    return Arrangement::Narrow;
}

int LiveViewModel::sideColumnWidthFor(qreal windowWidth) {
    // A share of the window, held between the two limits; the cast to int drops the fraction. The
    // limits are cast because qBound wants one type for all three arguments.
    return int(qBound(double(VMetrics::kSideColumnMin), VMetrics::kSideColumnShare * windowWidth,
                      double(VMetrics::kSideColumnMax)));
}

void LiveViewModel::setWidth(qreal w) {
    // The comparison is relative, so rounding noise in a binding does not set off a new layout.
    // Against a width of 0, just an exact 0 counts as equal.
    if (qFuzzyCompare(w, width_)) return;
    width_ = w;
    Q_EMIT layoutChanged();
}

void LiveViewModel::setWindowWidth(qreal w) {
    if (qFuzzyCompare(w, windowWidth_)) return;
    windowWidth_ = w;
    Q_EMIT layoutChanged();
}

// ---- search -------------------------------------------------------------------------------------

void LiveViewModel::setSearchText(const QString& text) {
    if (text == searchText_) return;
    searchText_ = text;
    // Drops a pending settle. Emptied text then settles at once, so old results do not linger for
    // the delay, while other text starts the wait anew.
    debounce_.stop();
    if (text.isEmpty())
        settle();
    else
        debounce_.start();
    Q_EMIT searchChanged();
    Q_EMIT stateChanged();
}

void LiveViewModel::setSearchFocused(bool focused) {
    if (focused == searchFocused_) return;
    searchFocused_ = focused;
    Q_EMIT searchChanged();
    Q_EMIT stateChanged();
}

void LiveViewModel::settle() {
    // Trimming makes "spor" and "spor " the same query, so a trailing space starts no new search.
    const QString q = searchText_.trimmed();
    if (q == query_) return;
    query_ = q;
    // The results model gets the query before the signals go out, so getters such as searchView
    // and channelsLabel read a count that belongs to it.
    results_->setQuery(q);
    Q_EMIT queryChanged();
    Q_EMIT stateChanged();
}

QString LiveViewModel::searchHint() const {
    return QString::number(visibleChannelCount()) + QStringLiteral(" kanalda ara");
}

SearchView::Value LiveViewModel::searchView() const {
    // Goes by the settled query, not the typed text: for the first 250 ms after the first letter
    // the recent channels or the hint stay up. A category match alone is enough for the results
    // view.
    if (!query_.isEmpty())
        return results_->count() > 0 || !categoryResults().isEmpty() ? SearchView::Results : SearchView::NoResults;
    return recent_->count() > 0 ? SearchView::Recent : SearchView::Hint;
}

QString LiveViewModel::noResultsText() const {
    return QLatin1Char('"') + query_ + QStringLiteral("\" için sonuç yok");
}

QString LiveViewModel::channelsLabelFor(int count) {
    // A count at the search limit may have been cut off there, hence the plus sign. Lower counts
    // are printed as they are: 12 gives "KANALLAR · 12".
    if (count >= int(CatalogIndex::maxSearchResults)) return QStringLiteral("KANALLAR · 300+");
    return QStringLiteral("KANALLAR · ") + QString::number(count);
}

QVariantList LiveViewModel::categoryResults() const {
    QVariantList out;
    if (!index_ || query_.isEmpty()) return out;
    for (const Ptr<Category>& c : index_->searchCategories(query_)) {
        // With prefix "TR", name "Spor" and count 42 the label is "TR · Spor  42"; without a
        // prefix it is "Spor  42".
        QString label = c->prefix() ? *c->prefix() + QStringLiteral(" · ") : QString();
        label += c->displayName() + QStringLiteral("  ") + QString::number(c->count());
        out.append(QVariantMap{{QStringLiteral("id"), c->id()}, {QStringLiteral("label"), label}});
    }
    return out;
}

void LiveViewModel::cancelSearch() {
    // Emptying the text settles without delay, so the query is already empty when searchCancelled
    // goes out.
    setSearchText(QString());
    setSearchFocused(false);
    Q_EMIT searchCancelled();
}

// ---- the channel list ---------------------------------------------------------------------------

QString LiveViewModel::categoryId() const {
    return index_ ? index_->categoryId() : allId;
}

QString LiveViewModel::selectionLabel() const {
    return index_ ? index_->selectionLabel() : QString();
}

int LiveViewModel::visibleChannelCount() const {
    return index_ ? int(index_->visibleChannelCount()) : 0;
}

QString LiveViewModel::listHeaderText() const {
    return selectionLabel() + QStringLiteral(" · ") + QString::number(channels_->count());
}

QString LiveViewModel::compactHeaderText() const {
    return QStringLiteral("Son izlediğin ") + QString::number(channels_->count()) + QStringLiteral(" kanal");
}

bool LiveViewModel::showCompactHeader() const {
    // Needs rows as well as the recents selection: with none, emptyText speaks for the list. The
    // button that clears the recents follows the same rule.
    return categoryId() == recentId && channels_->count() > 0;
}

bool LiveViewModel::showClearRecent() const {
    return showCompactHeader();
}

bool LiveViewModel::showSort() const {
    // Built on showClearRecent, so under recents the answer depends on the rows: with 3 channels
    // the sort button is hidden, with none it is shown.
    return !showClearRecent() && categoryId() != newId;
}

QString LiveViewModel::sortLabel(const QString& sort) {
    return sort == QLatin1String("az") ? QStringLiteral("A-Z") : QStringLiteral("Liste sırası");
}

QString LiveViewModel::sortTip() const {
    return QStringLiteral("Sıralama · ") + sortLabel(index_ ? index_->liveSort() : QString());
}

bool LiveViewModel::sortActive() const {
    return index_ && index_->liveSort() == QLatin1String("az");
}

QString LiveViewModel::emptyText() const {
    const QString id = categoryId();
    if (id == favId)
        return QStringLiteral("Henüz favori yok.\nKanala sağ tıklayarak favorilere ekleyebilirsin.");
    if (id == recentId)
        return QStringLiteral("Henüz kanal izlenmedi.\nİzlediğin kanallar burada listelenir.");
    return QStringLiteral("Bu kategoride kanal yok.");
}

QString LiveViewModel::emptyIcon() const {
    return categoryId() == favId ? QStringLiteral("star_outline") : QStringLiteral("tv_off");
}

QString LiveViewModel::categoryButtonText() const {
    return selectionLabel();
}

QVariantList LiveViewModel::shortcuts() const {
    QVariantList out;
    if (!index_) return out;
    const QString selected = index_->categoryId();
    // Drops the entry that is selected already, whichever group it comes from.
    const auto add = [&](const QString& id, const QString& label, const QString& icon) {
        if (id != selected) out.append(shortcut(id, label, icon));
    };
    if (!index_->favoriteChannels().isEmpty())
        add(favId, QStringLiteral("Favoriler"), QStringLiteral("star"));
    if (!index_->recentChannels().isEmpty())
        add(recentId, QStringLiteral("Son izlenenler"), QStringLiteral("history"));
    if (index_->hasNewChannels()) add(newId, QStringLiteral("Yeni eklenenler"), QStringLiteral("fiber_new"));
    const CatalogIndex::Categories recent = index_->recentCategories();
    // The limit counts categories looked at, not added: with five recent ones and the second
    // selected, the first four are visited and three are added.
    for (qsizetype i = 0; i < recent.size() && i < 4; ++i)
        add(recent[i]->id(), recent[i]->displayName(), QString());
    return out;
}

QVariantList LiveViewModel::hiddenCategories() const {
    QVariantList out;
    if (!index_) return out;
    for (const Ptr<Category>& c : index_->hiddenCategories())
        out.append(QVariantMap{{QStringLiteral("id"), c->id()}, {QStringLiteral("name"), c->displayName()}});
    return out;
}

void LiveViewModel::setCategoryHidden(const QString& id, bool hidden) {
    if (!index_) return;
    const auto c = index_->categoryById(id);
    if (!c) return;
    // Two dereferences: the first takes the Ptr out of the lookup result, the second reaches the
    // category. An unknown id has returned above without a toast.
    index_->setCategoryHidden(**c, hidden);
    toast(hidden ? (*c)->displayName() + QStringLiteral(" gizlendi")
                                            : QStringLiteral("Kategori gösteriliyor"));
}

void LiveViewModel::selectCategory(const QString& id) {
    if (index_) index_->selectCategory(id);
}

void LiveViewModel::pickSearchedCategory(const QString& id) {
    // Selecting comes before leaving the search, so the index is asked for the new category before
    // the list is in view again.
    selectCategory(id);
    cancelSearch();
}

void LiveViewModel::toggleSort() {
    if (!index_) return;
    // Any value other than "az" turns into "az", so the button has just two states whatever is
    // stored.
    const QString next =
        index_->liveSort() == QLatin1String("az") ? QStringLiteral("default") : QStringLiteral("az");
    auto task = index_->setLiveSort(next);
    Q_UNUSED(task);
    // Built from next and not from liveSort(), so the text does not depend on when the task
    // finishes.
    toast(QStringLiteral("Sıralama: ") + sortLabel(next));
    Q_EMIT stateChanged();
}

void LiveViewModel::clearRecent() {
    if (!index_) return;
    index_->clearRecentChannels();
    toast(QStringLiteral("Son izlenenler temizlendi"));
}

void LiveViewModel::toggleFavorite(const QString& id) {
    if (!index_) return;
    const Ptr<Channel> ch = index_->channelById(id);
    if (!ch) return;
    // The return value tells which way the toggle went and so picks the toast.
    const bool added = index_->toggleFavorite(*ch);
    toast(added ? ch->displayName() + QStringLiteral(" favorilere eklendi")
                                           : QStringLiteral("Favorilerden çıkarıldı"));
}

void LiveViewModel::removeRecent(const QString& id) {
    if (!index_) return;
    index_->removeRecentChannel(id);
    toast(QStringLiteral("Son izlenenlerden kaldırıldı"));
}

void LiveViewModel::retryLoad() {
    if (app_) {
        auto task = app_->loadCatalog(true);
        Q_UNUSED(task);
    }
}

// ---- playing ------------------------------------------------------------------------------------

QString LiveViewModel::currentId() const {
    // Any callback of the player may be unset, and calling an empty std::function throws, hence
    // the test here and wherever else one is called.
    return player_.currentId ? player_.currentId() : QString();
}

Ptr<Channel> LiveViewModel::currentChannel() const {
    const QString id = currentId();
    // Looked up by id at each call, so no channel pointer outlives a reload. An id the index does
    // not know gives null, and name, logo and initials come out empty.
    return index_ && !id.isEmpty() ? index_->channelById(id) : nullptr;
}

QString LiveViewModel::currentName() const {
    const Ptr<Channel> ch = currentChannel();
    return ch ? ch->displayName() : QString();
}

QString LiveViewModel::currentLogo() const {
    const Ptr<Channel> ch = currentChannel();
    return ch ? ch->logo().value_or(QString()) : QString();
}

QString LiveViewModel::currentInitials() const {
    const Ptr<Channel> ch = currentChannel();
    return ch ? ch->initials() : QString();
}

QObject* LiveViewModel::video() const {
    return playback_ ? playback_->videoObject() : nullptr;
}

MpvPlayer* LiveViewModel::mediaPlayer() const {
    return playback_ ? playback_->player() : nullptr;
}

bool LiveViewModel::problem() const {
    // While a load runs the problem view stays away, even if an error text is still there from the
    // last attempt.
    if (load_.loading || load_.catalogError.isEmpty()) return false;
    // An error with channels still in the catalog is no problem in this sense: the list can be
    // used, so the screen stays.
    return !index_ || !index_->catalog() || index_->catalog()->items.isEmpty();
}

CatalogIndex::Channels LiveViewModel::listFor(ChannelList::Value list) const {
    if (!index_) return {};
    // Rebuilds the list the tap came from: the search runs again with the settled query, and the
    // recents are cut to the 8 the screen shows. The remaining case leaves the switch and shares
    // the return below.
    switch (list) {
    case ChannelList::Results:
        return index_->search(query_);
    case ChannelList::Recent:
        return index_->recentChannels().mid(0, kRecentShown);
    case ChannelList::Channels:
        break;
    }
    return index_->visibleChannels();
}

void LiveViewModel::tapChannel(const QString& id, ChannelList::Value list) {
    if (!index_) return;
    const Ptr<Channel> ch = index_->channelById(id);
    if (!ch) return;
    // Recorded before the check for the current channel, so a second tap on it is remembered too.
    index_->rememberChannel(*ch);
    // Tapping the channel that is already current opens it in full screen and does not start it
    // again.
    if (id == currentId()) {
        Q_EMIT openFullscreen();
        return;
    }
    if (player_.play) player_.play(ch, listFor(list));
}

// The tab belongs to one playlist: a new one gets a fresh search, fresh positions, a fresh picker
// and its own resumption of the last channel.
void LiveViewModel::startAfresh() {
    // The fields are reset directly and not through setSearchText, which would emit halfway. All
    // signals wait until the end, so a slot that reads the view model finds search, positions and
    // picker cleared together.
    debounce_.stop();
    searchText_.clear();
    query_.clear();
    results_->setQuery(QString());
    scroll_.clear();
    // Lets maybeResume act once more, this time for the new playlist.
    resumed_ = false;
    categories_->setQuery(QString());
    categories_->setGroup(QString());
    categories_->setHiddenExpanded(false);
    Q_EMIT searchChanged();
    Q_EMIT queryChanged();
    Q_EMIT playlistSwitched();
    Q_EMIT stateChanged();
}

void LiveViewModel::setActiveTab(bool active) {
    // Without this a repeated true or false would tell the Playback again and run the hold logic
    // twice.
    if (active == activeTab_) return;
    activeTab_ = active;
    Q_EMIT activeTabChanged();
    // Ready neighbours only while this tab shows.
    shownOn_ = playback_;
    if (shownOn_) shownOn_->setPageShown(active);
    // Held or released first: on coming back, a channel paused by the tab goes on, and maybeResume
    // then leaves it alone because currentId is not empty.
    holdForTab();
    maybeResume();
}

// Leaving the tab pauses what plays; coming back lets it go on, unless the user had paused it
// before leaving (then it stays as they left it).
void LiveViewModel::holdForTab() {
    if (!player_.setPaused || !player_.paused) return;
    if (!activeTab_) {
        // With nothing playing, or a pause made by the user, the flag stays false and coming back
        // changes nothing.
        if (currentId().isEmpty() || player_.paused()) return;
        player_.setPaused(true);
        pausedByTab_ = true;
    } else if (pausedByTab_) {
        // Cleared on return, so one hold is undone once. Playing, leaving and returning goes:
        // paused with the flag set, then flag cleared and playing again.
        pausedByTab_ = false;
        player_.setPaused(false);
    }
}

// The last channel starts once, when the tab is first shown with a catalog. It has to pass the
// visibility rule: a channel of a hidden category, or an adult one while adult content is off,
// never starts by itself. Channel up and down then step through the visible channels only.
void LiveViewModel::maybeResume() {
    // Called from tab, load and index changes, in whatever order they come; the call that finds
    // all conditions met goes through.
    if (!activeTab_ || resumed_ || !index_ || !index_->catalog() || index_->catalog()->items.isEmpty())
        return;
    // Set when the start is scheduled, not when it happens, so further calls before the event loop
    // turns do not queue a second one.
    resumed_ = true;
    // Waits for the event loop, so the signal handlers now running finish first. With this as
    // context, the call is dropped if the view model is destroyed before then.
    QTimer::singleShot(0, this, [this] {
        // Checked again, since index, player and last channel may have changed while the call was
        // queued.
        if (!index_ || !player_.play || !index_->lastChannelId()) return;
        const Ptr<Channel> ch = index_->channelById(*index_->lastChannelId());
        // A current id means something was started in the meantime, such as a tapped channel, and
        // that one wins.
        if (!ch || !index_->channelVisible(*ch) || !currentId().isEmpty()) return;
        // The play order comes from the list of all channels, not from the category selected on
        // the screen.
        player_.play(ch, index_->channelsFor(allId));
    });
}

} // namespace velmor::ui
