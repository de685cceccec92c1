// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "accountinfo.h"
#include "refreshrunner.h"
#include "vodshelfmodel.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcorotask.h>

namespace velmor {
class AppState;
class VodState;
class ChannelListModel;
class Playback;
} // namespace velmor

namespace velmor::ui {

// The provider account strip of the home tab as it is drawn.
struct AccountStripView {
    bool shown = false;   // false: a small empty gap
    bool expired = false; // red row with the busy-calendar icon
    bool warning = false; // red dot and the days-left suffix
    QString lead;         // "Playlist aboneliği: ", or the whole expired sentence
    QString date;         // bold; empty on an expired row
    QString suffix;       // "  · 3 gün kaldı", "  · bugün bitiyor" or empty
    bool operator==(const AccountStripView&) const = default;
};

// What the movie and series counters read from the library state: whether it serves this
// playlist at all, and per kind its loading flag, error text and size.
struct VodFacts {
    bool available = false;
    bool moviesLoading = false, seriesLoading = false;
    QString moviesError, seriesError;
    int movieCount = 0, seriesCount = 0;
    int continueCount = 0, favoriteVodCount = 0, recentMovieCount = 0;
};

// Which parts of the home tab show.
struct HomeShelves {
    bool continueWatching = false, favoriteChannels = false, favoriteVod = false, recentMovies = false;
    bool hint = false;
    bool operator==(const HomeShelves&) const = default;
};

// The home tab's decisions: the three counters, the account strip, which shelves show, and the
// refresh of everything (pull or "Playlisti yenile"), which runs once however often it is asked
// for. GUI thread only.
class HomeViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString liveValue READ liveValue NOTIFY changed)
    Q_PROPERTY(QString movieValue READ movieValue NOTIFY changed)
    Q_PROPERTY(QString seriesValue READ seriesValue NOTIFY changed)
    Q_PROPERTY(bool stripShown READ stripShown NOTIFY changed)
    Q_PROPERTY(bool stripExpired READ stripExpired NOTIFY changed)
    Q_PROPERTY(bool stripWarning READ stripWarning NOTIFY changed)
    Q_PROPERTY(QString stripLead READ stripLead NOTIFY changed)
    Q_PROPERTY(QString stripDate READ stripDate NOTIFY changed)
    Q_PROPERTY(QString stripSuffix READ stripSuffix NOTIFY changed)
    // The whole strip in one sentence, for assistive technology.
    Q_PROPERTY(QString stripText READ stripText NOTIFY changed)
    // Tapping the strip: the playlists screen when the list account ran out, else the account tab.
    Q_PROPERTY(bool stripOpensPlaylists READ stripOpensPlaylists NOTIFY changed)
    Q_PROPERTY(bool showContinue READ showContinue NOTIFY changed)
    Q_PROPERTY(bool showFavoriteChannels READ showFavoriteChannels NOTIFY changed)
    Q_PROPERTY(bool showFavoriteVod READ showFavoriteVod NOTIFY changed)
    Q_PROPERTY(bool showRecentMovies READ showRecentMovies NOTIFY changed)
    Q_PROPERTY(bool showHint READ showHint NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(QAbstractItemModel* favoriteChannels READ favoriteChannels CONSTANT)
    Q_PROPERTY(QAbstractItemModel* continueWatching READ continueShelf CONSTANT)
    Q_PROPERTY(QAbstractItemModel* favoriteVod READ favoriteVodShelf CONSTANT)
    Q_PROPERTY(QAbstractItemModel* recentMovies READ recentShelf CONSTANT)

public:
    using Refresher = RefreshRunner::Work;
    using Clock = std::function<QDateTime()>;

    explicit HomeViewModel(QObject* parent = nullptr);
    HomeViewModel(AppState* state, VodState* vod, QObject* parent);
    ~HomeViewModel() override;

    // ---- decisions, on plain values ----
    static QString liveCounter(bool hasError, int catalogChannels, bool loading, int visibleChannels);
    static QString vodCounter(bool isPanel, const QString& error, bool loading, int count);
    static AccountStripView strip(const std::optional<AccountInfo>& account, bool listExpired,
                                  const QDateTime& now, const QTimeZone& zone = QTimeZone::systemTimeZone());
    static HomeShelves shelves(int continueCount, int favoriteChannelCount, int favoriteVodCount,
                               int recentMovieCount);

    // ---- the tab ----
    QString liveValue() const;
    QString movieValue() const;
    QString seriesValue() const;
    AccountStripView stripView() const;
    bool stripShown() const { return stripView().shown; }
    bool stripExpired() const { return stripView().expired; }
    bool stripWarning() const { return stripView().warning; }
    QString stripLead() const { return stripView().lead; }
    QString stripDate() const { return stripView().date; }
    QString stripSuffix() const { return stripView().suffix; }
    QString stripText() const;
    bool stripOpensPlaylists() const;
    HomeShelves shelvesView() const;
    bool showContinue() const { return shelvesView().continueWatching; }
    bool showFavoriteChannels() const { return shelvesView().favoriteChannels; }
    bool showFavoriteVod() const { return shelvesView().favoriteVod; }
    bool showRecentMovies() const { return shelvesView().recentMovies; }
    bool showHint() const { return shelvesView().hint; }
    bool refreshing() const { return refresh_.running(); }
    QAbstractItemModel* favoriteChannels() const;
    QAbstractItemModel* continueShelf() { return &continue_; }
    QAbstractItemModel* favoriteVodShelf() { return &favoriteVod_; }
    QAbstractItemModel* recentShelf() { return &recent_; }

    Q_INVOKABLE void refresh();
    // A favourite tile: remembered as the last channel and played with the favourites as its list.
    Q_INVOKABLE void openFavorite(const QString& channelId);
    // "Favorilerden çıkar"; true when it was a favourite.
    Q_INVOKABLE bool removeFavorite(const QString& channelId);
    // "Tümü" of the favourite channels: the live tab opens on the favourites.
    Q_INVOKABLE void showAllFavorites();
    // "Temizle" after its confirmation: every unfinished item leaves the shelf; done() follows.
    Q_INVOKABLE void clearContinueWatching();

    void setRefresher(Refresher refresher) { refresh_.setWork(std::move(refresher)); }
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // The live player a favourite opens in, made when first asked for; none in tests.
    void setLivePlayback(std::function<Playback*()> playback) { livePlayback_ = std::move(playback); }
    void setVodFacts(const VodFacts& facts);

Q_SIGNALS:
    void changed();
    void refreshingChanged();
    void refreshed();
    void continueCleared();

private:
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTimeUtc(); }

    QPointer<AppState> state_;
    QPointer<VodState> vod_;
    std::function<Playback*()> livePlayback_;
    ChannelListModel* favorites_ = nullptr;
    RefreshRunner refresh_;
    Clock clock_;
    void syncVod();
    QCoro::Task<> clearProgress();

    VodFacts facts_;
    VodShelfModel continue_, favoriteVod_, recent_;
};

} // namespace velmor::ui
