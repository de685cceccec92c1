// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogindex.h"
#include "categorylistmodel.h"
#include "channellistmodel.h"
#include "firstrowsmodel.h"
#include "modes.h"
#include "toasthost.h"
#include "mpvplayer.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace velmor {
class AppState;
class Playback;
} // namespace velmor

namespace velmor::ui {

// What the live screen decides: its arrangement by width, the settled search query, the texts of
// its headers and empty views, the category shortcuts, the per-category scroll positions, what a
// tap on a channel does and the resumption of the last channel. GUI thread only.
class LiveViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // Inputs from the screen.
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool activeTab READ activeTab WRITE setActiveTab NOTIFY activeTabChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged)
    Q_PROPERTY(bool searchFocused READ searchFocused WRITE setSearchFocused NOTIFY searchChanged)
    Q_PROPERTY(velmor::ui::Arrangement::Value arrangement READ arrangement NOTIFY layoutChanged)
    Q_PROPERTY(bool compactWide READ compactWide NOTIFY layoutChanged)
    Q_PROPERTY(int categoryColumnWidth READ categoryColumnWidth NOTIFY layoutChanged)
    Q_PROPERTY(int channelColumnWidth READ channelColumnWidth NOTIFY layoutChanged)
    Q_PROPERTY(int previewInset READ previewInset NOTIFY layoutChanged)
    Q_PROPERTY(int sideColumnWidth READ sideColumnWidth NOTIFY layoutChanged)
    // Search.
    Q_PROPERTY(bool searching READ searching NOTIFY searchChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY stateChanged)
    // "results", "noResults", "recent" or "hint"
    Q_PROPERTY(velmor::ui::SearchView::Value searchView READ searchView NOTIFY stateChanged)
    Q_PROPERTY(QString noResultsText READ noResultsText NOTIFY queryChanged)
    Q_PROPERTY(QString channelsLabel READ channelsLabel NOTIFY stateChanged)
    // [{id, label}] of the matching categories (at most 12).
    Q_PROPERTY(QVariantList categoryResults READ categoryResults NOTIFY stateChanged)
    // Lists.
    Q_PROPERTY(velmor::ChannelListModel* channels READ channels CONSTANT)
    Q_PROPERTY(velmor::ChannelListModel* results READ results CONSTANT)
    Q_PROPERTY(velmor::ui::FirstRowsModel* recent READ recent CONSTANT)
    Q_PROPERTY(velmor::CategoryListModel* categories READ categories CONSTANT)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY stateChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY stateChanged)
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY stateChanged)
    Q_PROPERTY(QString selectionLabel READ selectionLabel NOTIFY stateChanged)
    Q_PROPERTY(int visibleChannelCount READ visibleChannelCount NOTIFY stateChanged)
    Q_PROPERTY(QString listHeaderText READ listHeaderText NOTIFY stateChanged)
    Q_PROPERTY(QString compactHeaderText READ compactHeaderText NOTIFY stateChanged)
    Q_PROPERTY(bool showCompactHeader READ showCompactHeader NOTIFY stateChanged)
    Q_PROPERTY(bool showClearRecent READ showClearRecent NOTIFY stateChanged)
    Q_PROPERTY(bool showSort READ showSort NOTIFY stateChanged)
    Q_PROPERTY(QString sortTip READ sortTip NOTIFY stateChanged)
    Q_PROPERTY(bool sortActive READ sortActive NOTIFY stateChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY stateChanged)
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY stateChanged)
    Q_PROPERTY(bool categoryLine READ categoryLine NOTIFY stateChanged)
    Q_PROPERTY(bool recentsEntry READ recentsEntry NOTIFY stateChanged)
    Q_PROPERTY(QString categoryButtonText READ categoryButtonText NOTIFY stateChanged)
    // [{id, label, icon}] of the category bar, the selected one left out.
    Q_PROPERTY(QVariantList shortcuts READ shortcuts NOTIFY stateChanged)
    // [{id, name}] of the hidden categories, for the picker's folding section.
    Q_PROPERTY(QVariantList hiddenCategories READ hiddenCategories NOTIFY stateChanged)
    Q_PROPERTY(bool showAdult READ showAdult NOTIFY stateChanged)
    // Playback and the catalog load.
    Q_PROPERTY(QString currentId READ currentId NOTIFY playbackChanged)
    Q_PROPERTY(QString currentName READ currentName NOTIFY playbackChanged)
    Q_PROPERTY(QString currentLogo READ currentLogo NOTIFY playbackChanged)
    Q_PROPERTY(QString currentInitials READ currentInitials NOTIFY playbackChanged)
    // The live player's one video item (moved between the preview and the full-screen page) and
    // the player itself (for the tracks sheet); null without a player.
    Q_PROPERTY(QObject* video READ video CONSTANT)
    Q_PROPERTY(velmor::MpvPlayer* mediaPlayer READ mediaPlayer NOTIFY playbackChanged)
    Q_PROPERTY(QString playerError READ playerError NOTIFY playbackChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY playbackChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadChanged)
    Q_PROPERTY(QString catalogError READ catalogError NOTIFY loadChanged)
    Q_PROPERTY(bool listExpired READ listExpired NOTIFY loadChanged)
    // The problem view replaces the screen: an error and no channel.
    Q_PROPERTY(bool problem READ problem NOTIFY loadChanged)
    Q_PROPERTY(QString playlistName READ playlistName NOTIFY loadChanged)

public:
    static constexpr int kDebounceMs = 250;
    static constexpr int kRecentShown = 8;

    // The live player as this screen uses it; App fills it from Playback, tests with their own.
    struct Player {
        std::function<QString()> currentId;
        std::function<QString()> error;
        std::function<bool()> buffering;
        std::function<void(Ptr<Channel>, CatalogIndex::Channels)> play;
        std::function<void()> retry;
        // Holds the picture while another tab shows (true), lets it go on again (false).
        std::function<bool()> paused;
        std::function<void(bool)> setPaused;
    };
    // What the catalog load looks like right now.
    struct Load {
        bool loading = false;
        QString catalogError;
        bool listExpired = false;
        QString playlistName;
    };

    explicit LiveViewModel(QObject* parent = nullptr);
    // Without an index the screen shows an empty one of its own.
    LiveViewModel(CatalogIndex* index, AppState* app, QObject* parent = nullptr);
    ~LiveViewModel() override;

    // The live wiring hands the application's index and state; tests their own index (without
    // AppState the load values stay at rest). Until then the screen shows an empty index.
    void attach(CatalogIndex* index, AppState* app = nullptr);
    void setPlayer(Player player);
    // The live player object: its video item, its tracks, its change signals.
    void setPlayback(Playback* playback);
    // Where the screen's confirmations ("… favorilere eklendi") show; nowhere without one.
    void setToasts(ToastHost* toasts) { toasts_ = toasts; }
    // Playback notified: the current channel may have changed.
    void playbackNotified();
    void setLoad(Load load);

    qreal width() const { return width_; }
    void setWidth(qreal w);
    qreal windowWidth() const { return windowWidth_; }
    void setWindowWidth(qreal w);
    bool activeTab() const { return activeTab_; }
    void setActiveTab(bool active);
    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    bool searchFocused() const { return searchFocused_; }
    void setSearchFocused(bool focused);

    static Arrangement::Value arrangementFor(qreal width);
    Arrangement::Value arrangement() const { return arrangementFor(width_); }
    bool compactWide() const { return width_ >= 900 && width_ < 1100; }
    int categoryColumnWidth() const { return compactWide() ? 250 : 320; }
    int channelColumnWidth() const { return compactWide() ? 340 : 400; }
    int previewInset() const { return compactWide() ? 16 : 24; }
    static int sideColumnWidthFor(qreal windowWidth);
    int sideColumnWidth() const { return sideColumnWidthFor(windowWidth_); }

    bool searching() const { return searchFocused_ || !searchText_.isEmpty(); }
    QString query() const { return query_; }
    QString searchHint() const;
    SearchView::Value searchView() const;
    QString noResultsText() const;
    static QString channelsLabelFor(int count);
    QString channelsLabel() const { return channelsLabelFor(results_->count()); }
    QVariantList categoryResults() const;

    int channelCount() const { return channels_->count(); }
    int resultCount() const { return results_->count(); }
    ChannelListModel* channels() const { return channels_; }
    ChannelListModel* results() const { return results_; }
    FirstRowsModel* recent() const { return recent_; }
    CategoryListModel* categories() const { return categories_; }
    QString categoryId() const;
    QString selectionLabel() const;
    int visibleChannelCount() const;
    QString listHeaderText() const;
    QString compactHeaderText() const;
    bool showCompactHeader() const;
    bool showClearRecent() const;
    bool showSort() const;
    static QString sortLabel(const QString& sort);
    QString sortTip() const;
    bool sortActive() const;
    QString emptyText() const;
    QString emptyIcon() const;
    bool categoryLine() const { return CatalogIndex::isVirtualId(categoryId()); }
    bool recentsEntry() const { return categoryId() == QLatin1String("__recent"); }
    QString categoryButtonText() const;
    QVariantList shortcuts() const;
    QVariantList hiddenCategories() const;
    bool showAdult() const { return index_ && index_->showAdult(); }
    // Hides or shows a category from its menu, with the toast that says so.
    Q_INVOKABLE void setCategoryHidden(const QString& id, bool hidden);
    Q_INVOKABLE void removeRecentCategory(const QString& id) {
        if (index_) index_->removeRecentCategory(id);
    }

    QString currentId() const;
    QString currentName() const;
    QString currentLogo() const;
    QString currentInitials() const;
    QObject* video() const;
    MpvPlayer* mediaPlayer() const;
    QString playerError() const { return player_.error ? player_.error() : QString(); }
    bool buffering() const { return player_.buffering && player_.buffering(); }
    Q_INVOKABLE void retry() {
        if (player_.retry) player_.retry();
    }
    bool loading() const { return load_.loading; }
    QString catalogError() const { return load_.catalogError; }
    bool listExpired() const { return load_.listExpired; }
    bool problem() const;
    QString playlistName() const { return load_.playlistName; }

    // list: the list the channel was tapped in, which becomes the order of the zaps.
    Q_INVOKABLE void tapChannel(const QString& id, velmor::ui::ChannelList::Value list);
    Q_INVOKABLE void cancelSearch();
    Q_INVOKABLE void selectCategory(const QString& id);
    // Chips of the search results: select, then leave the search.
    Q_INVOKABLE void pickSearchedCategory(const QString& id);
    Q_INVOKABLE void toggleSort();
    Q_INVOKABLE void clearRecent();
    Q_INVOKABLE void saveScroll(const QString& categoryId, qreal y) { scroll_.insert(categoryId, y); }
    Q_INVOKABLE qreal scrollFor(const QString& categoryId) const { return scroll_.value(categoryId, 0); }
    // Favourite toggle from a tile's menu: the toast it shows.
    Q_INVOKABLE void toggleFavorite(const QString& id);
    Q_INVOKABLE void removeRecent(const QString& id);
    Q_INVOKABLE void retryLoad();

Q_SIGNALS:
    void layoutChanged();
    void activeTabChanged();
    void searchChanged();
    void queryChanged();
    void stateChanged();
    void playbackChanged();
    void loadChanged();
    // The screen drops the search field's focus.
    void searchCancelled();
    // The selection moves from id to another one: the list saves where it was, then restores
    // the new selection's position once its rows are in.
    void listSwitching(const QString& id);
    void listSwitched();
    // Another playlist was selected: the screen starts afresh (search, positions, picker state).
    void playlistSwitched();
    void openFullscreen();

private:
    void toast(const QString& text) {
        if (toasts_) toasts_->showToast(text);
    }
    void settle();
    void onIndexChanged();
    void holdForTab();
    void maybeResume();
    void startAfresh();
    CatalogIndex::Channels listFor(ChannelList::Value list) const;
    Ptr<Channel> currentChannel() const;

    QPointer<CatalogIndex> index_;
    QPointer<AppState> app_;
    ChannelListModel* channels_ = nullptr;
    ChannelListModel* results_ = nullptr;
    ChannelListModel* recentAll_ = nullptr;
    FirstRowsModel* recent_ = nullptr;
    CategoryListModel* categories_ = nullptr;
    Player player_;
    QPointer<Playback> playback_;
    QPointer<ToastHost> toasts_;
    Load load_;
    QTimer debounce_;
    qreal width_ = 1280;
    qreal windowWidth_ = 1280;
    bool activeTab_ = false;
    bool resumed_ = false;
    bool pausedByTab_ = false;
    QString searchText_;
    bool searchFocused_ = false;
    QString query_;
    QHash<QString, qreal> scroll_;
    QString listCategory_;
    std::optional<qint64> playlistId_;
    QMetaObject::Connection buffering_;
    // Told that the page shows, and told again when it goes.
    QPointer<Playback> shownOn_;
};

} // namespace velmor::ui
