// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "accountinfo.h"
#include "appprefs.h"
#include "catalogindex.h"
#include "catalogloader.h"
#include "connectionresult.h"
#include "enums.h"
#include "errors.h"
#include "guide.h"
#include "guideloader.h"
#include "libraryprefs.h"
#include "playlistsource.h"
#include "requestheaders.h"
#include "securestore.h"
#include "velmorapi.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QTimer;

namespace velmor {

class FileKV;
class PrefsStore;

// What a run of AppState talks to and how long it waits; tests and tools replace parts of it.
struct AppStateOptions {
    QString baseUrl;                        // empty: the build's backend address
    std::shared_ptr<FileKV> secureKv;       // null: the process-wide secure store
    std::shared_ptr<PrefsStore> prefsStore; // null: the process-wide preferences store
    std::function<QDateTime()> clock;       // null: the system clock (UTC)
    std::chrono::milliseconds syncInterval{std::chrono::seconds(180)};
    std::chrono::seconds staleAfter{std::chrono::minutes(15)}; // foreground sync when older
    std::chrono::milliseconds apiTimeout = VelmorApi::defaultTimeout;
    std::chrono::milliseconds connectionTestTimeout{std::chrono::seconds(15)};
    CatalogLimits catalogLimits;
    GuideLimits guideLimits;
    QString guideFolder; // empty: "guide" in the data folder
};

// The application's central state: the device's standing with the backend, the playlists, the
// selected one and its live catalog. Every change ends in one changed() signal, preceded by the
// signals of the properties that changed. Operations that wait are coroutines; the flows catch
// their own failures except where a screen must word them (add, update, delete of a playlist).
// Event-loop thread only. Needs no GUI: observe() connects QGuiApplication's
// applicationStateChanged to onLifecycleChange by name when the application object has that
// signal, so neither this library nor a headless program links QtGui; without it, whoever knows the
// foreground state calls onLifecycleChange.
class AppState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString phase READ phaseName NOTIFY phaseChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(QVariantList playlists READ playlistsVariant NOTIFY playlistsChanged)
    Q_PROPERTY(int playlistCount READ playlistCount NOTIFY playlistsChanged)
    Q_PROPERTY(QVariant active READ activeVariant NOTIFY activeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString catalogError READ catalogErrorText NOTIFY catalogErrorChanged)
    Q_PROPERTY(QVariant account READ accountVariant NOTIFY accountChanged)
    Q_PROPERTY(bool listExpired READ listExpired NOTIFY listExpiredChanged)
    Q_PROPERTY(bool listAccountExpired READ listAccountExpired NOTIFY listAccountExpiredChanged)
    Q_PROPERTY(QString deviceCode READ deviceCodeText NOTIFY deviceChanged)
    Q_PROPERTY(QString deviceKey READ deviceKeyText NOTIFY deviceChanged)
    Q_PROPERTY(QString activationLink READ activationLink NOTIFY deviceChanged)
    Q_PROPERTY(int visibleChannelCount READ visibleChannelCount NOTIFY visibleChannelCountChanged)
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY categoryIdChanged)
    Q_PROPERTY(QString selectionLabel READ selectionLabel NOTIFY categoryIdChanged)
    Q_PROPERTY(bool showAdult READ showAdult WRITE setShowAdult NOTIFY showAdultChanged)
    Q_PROPERTY(bool hasPin READ hasPin NOTIFY hasPinChanged)
    Q_PROPERTY(QString liveSort READ liveSort NOTIFY liveSortChanged)

public:
    static inline const QString blockedMessage =
        QStringLiteral("Bu cihaz engellenmiş. Destek ile iletişime geçin.");
    static inline const QString misconfiguredMessage =
        QStringLiteral("Uygulama sunucu adresi olmadan derlenmiş.");
    static inline const QString keyringMessage = keyringFailureMessage();
    static inline const QString cacheUnreadableMessage =
        QStringLiteral("Kayıtlı listelerin okunamadı. Sunucuya yeniden ulaşılınca listelerin geri gelecek; "
                       "bağlantın olduğunda tekrar dene.");
    static inline const QString selectionNotSavedMessage =
        QStringLiteral("Seçtiğin liste bu cihaza kaydedilemedi; uygulama yeniden açıldığında başka bir "
                       "liste açılabilir.");
    static inline const QString emptyCatalogMessage = QStringLiteral("Bu listede canlı kanal bulunamadı.");

    explicit AppState(AppStateOptions options = {}, QObject* parent = nullptr);
    ~AppState() override;

    // Start-up: configuration, preferences, identity, backend synchronisation (offline: the cached
    // list), phase, first catalog load. Never throws; ends in a phase other than booting.
    QCoro::Task<void> boot();
    // Completes when the load has finished or a newer one has taken over. Never throws.
    QCoro::Task<void> loadCatalog(bool force = false);
    // The backend's word on the device, in the background. Never throws. After an offline start it
    // synchronises in full and brings the state back online.
    QCoro::Task<void> quietSync();
    void dispose();

    // Playlist management. add, update and delete raise the backend's failure (ApiException and the
    // transport errors) to the caller and then change nothing.
    QCoro::Task<void> addPlaylist(PlaylistFields fields);
    QCoro::Task<void> selectPlaylist(PlaylistSource source);
    QCoro::Task<void> updatePlaylist(PlaylistSource source, PlaylistFields fields);
    QCoro::Task<void> deletePlaylist(PlaylistSource source);
    // Never throws: every failure is a result with ok false and a message.
    QCoro::Task<ConnectionResult> testConnection();
    // Picks up playlists added elsewhere while the first-run screen shows. Never throws.
    QCoro::Task<void> checkRemotePlaylists();
    // A list file given to the program (its command line, a file dropped on the window): selects
    // the file's playlist, adding it first when none reads that file. Never throws: a failure is a
    // warning(). Waits for the start to finish.
    QCoro::Task<void> openListFile(QString path);

    Phase phase() const { return phase_; }
    QString phaseName() const;
    const std::optional<QString>& error() const { return error_; }
    QString errorText() const { return error_.value_or(QString()); }
    bool offline() const { return offline_; }
    const QList<PlaylistSource>& playlists() const { return playlists_; }
    QVariantList playlistsVariant() const;
    int playlistCount() const { return int(playlists_.size()); }
    const std::optional<PlaylistSource>& active() const { return active_; }
    QVariant activeVariant() const;
    bool loading() const { return loading_; }
    const std::optional<QString>& catalogError() const { return catalogError_; }
    QString catalogErrorText() const { return catalogError_.value_or(QString()); }
    const std::optional<AccountInfo>& account() const { return account_; }
    QVariant accountVariant() const;
    bool listExpired() const { return listExpired_; }
    bool listAccountExpired() const;
    const std::optional<QString>& deviceCode() const { return deviceCode_; }
    const std::optional<QString>& deviceKey() const { return deviceKey_; }
    QString deviceCodeText() const { return deviceCode_.value_or(QString()); }
    QString deviceKeyText() const { return deviceKey_.value_or(QString()); }
    QString activationLink() const;
    const std::optional<QDateTime>& lastSync() const { return lastSync_; }
    const ChannelCatalog& catalog() const;
    // The request headers the list gives this channel: its own over the list-wide ones.
    RequestHeaders::Fields requestHeaders(const Channel& channel) const;
    const std::optional<AppPrefs>& prefs() const { return prefs_; }
    const QString& baseUrl() const { return baseUrl_; }

    // ---- the programme guide of the selected playlist ----
    // The stored guide matched to the current catalog; null while none is stored (the short guide
    // then asks the panel). Replaced wholesale with guideChanged().
    const std::shared_ptr<const Guide>& guide() const { return guide_; }
    // The last guide refresh's failure, worded for the user; absent after a good one.
    const std::optional<QString>& guideError() const { return guideError_; }
    // Opens the stored guide of the selected playlist and, when it is older than the refresh age or
    // missing, reads it again from the playlist's guide addresses in the background. Started by
    // every catalog load; a call while one runs waits for that one. Never throws.
    QCoro::Task<void> loadGuide();
    // The short guide of a channel: the stored guide when it knows the channel, else the panel.
    QCoro::Task<QList<EpgEntry>> shortGuide(PlaylistSource source, Ptr<Channel> channel);

    // ---- the live catalog, personal lists and parental lock (kept by the index) ----
    // The index itself, for the list models (ChannelListModel, CategoryListModel).
    CatalogIndex* index() const { return index_; }
    using Channels = CatalogIndex::Channels;
    using Categories = CatalogIndex::Categories;
    int visibleChannelCount() const { return int(index_->visibleChannelCount()); }
    const QString& categoryId() const { return index_->categoryId(); }
    QString selectionLabel() const { return index_->selectionLabel(); }
    Channels visibleChannels() const { return index_->visibleChannels(); }
    Channels favoriteChannels() const { return index_->favoriteChannels(); }
    Channels recentChannels() const { return index_->recentChannels(); }
    const Channels& newChannels() const { return index_->newChannels(); }
    bool hasNewChannels() const { return index_->hasNewChannels(); }
    Categories visibleCategories() const { return index_->visibleCategories(); }
    Categories recentCategories() const { return index_->recentCategories(); }
    const CatalogIndex::Groups& groupedCategories() const { return index_->groupedCategories(); }
    Categories hiddenCategories() const { return index_->hiddenCategories(); }
    std::optional<Ptr<Category>> categoryById(const QString& id) const { return index_->categoryById(id); }
    std::optional<Ptr<Category>> categoryOf(const Channel& channel) const {
        return index_->categoryOf(channel);
    }
    Ptr<Channel> channelById(const QString& id) const { return index_->channelById(id); }
    bool categoryVisible(const Category& category) const { return index_->categoryVisible(category); }
    bool channelVisible(const Channel& channel) const { return index_->channelVisible(channel); }
    bool isFavorite(const Channel& channel) const { return index_->isFavorite(channel); }
    Q_INVOKABLE bool isFavorite(const QString& channelId) const { return index_->isFavorite(channelId); }
    const QStringList& favorites() const { return index_->favorites(); }
    const QStringList& recentChannelIds() const { return index_->recentChannelIds(); }
    const QStringList& recentCategoryIds() const { return index_->recentCategoryIds(); }
    QStringList hiddenCategoryIds() const { return index_->hiddenCategoryIds(); }
    const std::optional<QString>& lastChannelId() const { return index_->lastChannelId(); }
    const QString& liveSort() const { return index_->liveSort(); }
    Channels search(const QString& query) const { return index_->search(query); }
    Categories searchCategories(const QString& query) const { return index_->searchCategories(query); }
    QCoro::Task<QList<EpgEntry>> epgFor(Ptr<Channel> channel) const {
        return index_->epgFor(std::move(channel));
    }

    Q_INVOKABLE void selectCategory(const QString& id) { index_->selectCategory(id); }
    void rememberChannel(const Channel& channel) { index_->rememberChannel(channel); }
    bool toggleFavorite(const Channel& channel) { return index_->toggleFavorite(channel); }
    Q_INVOKABLE void clearRecentChannels() { index_->clearRecentChannels(); }
    void removeRecentChannel(const Channel& channel) { index_->removeRecentChannel(channel); }
    void removeRecentCategory(const Category& category) { index_->removeRecentCategory(category); }
    QCoro::Task<void> setLiveSort(QString value) { return index_->setLiveSort(std::move(value)); }
    void setCategoryHidden(const Category& category, bool hidden) {
        index_->setCategoryHidden(category, hidden);
    }
    void setCategoriesHidden(const Categories& categories, bool hidden) {
        index_->setCategoriesHidden(categories, hidden);
    }
    Q_INVOKABLE void setCategoriesHidden(const QStringList& ids, bool hidden) {
        index_->setCategoriesHidden(ids, hidden);
    }
    bool showAdult() const { return index_->showAdult(); }
    void setShowAdult(bool value) { index_->setShowAdult(value); }
    bool hasPin() const { return index_->hasPin(); }
    Q_INVOKABLE bool checkPin(const QString& pin) const { return index_->checkPin(pin); }
    QCoro::Task<void> setPin(std::optional<QString> pin) { return index_->setPin(std::move(pin)); }
    QString audioLang() const { return index_->audioLang(); }
    QString subtitleLang() const { return index_->subtitleLang(); }
    QString vodSort() const { return index_->vodSort(); }
    bool fastZap() const { return index_->fastZap(); }
    QCoro::Task<void> setFastZap(bool on) { return index_->setFastZap(on); }
    QCoro::Task<void> setAudioLang(QString value) { return index_->setAudioLang(std::move(value)); }
    QCoro::Task<void> setSubtitleLang(QString value) { return index_->setSubtitleLang(std::move(value)); }
    QCoro::Task<void> setVodSort(QString value) { return index_->setVodSort(std::move(value)); }

    // A view of a playlist for QML and tools: the stored form without the password.
    static QVariantMap playlistMap(const PlaylistSource& source);

public Q_SLOTS:
    // From the platform: the application moved between foreground and background.
    void onLifecycleChange(Qt::ApplicationState state);
    // "Tekrar dene": boot again, not waited for.
    void retry();
    // For screens without a view model of their own; not waited for, the properties tell the outcome.
    // False when no listed playlist has that id.
    bool selectPlaylistById(qint64 id);
    void reloadCatalog();

Q_SIGNALS:
    void changed();
    // A failure in the background that the user should hear of (a toast), worded.
    void warning(const QString& text);
    void phaseChanged();
    void errorChanged();
    void offlineChanged();
    void playlistsChanged();
    void activeChanged();
    void loadingChanged();
    void catalogErrorChanged();
    void accountChanged();
    void listExpiredChanged();
    void listAccountExpiredChanged();
    void deviceChanged();
    // A new catalog replaced the old one (the empty one at the start of a load, then the result).
    void catalogChanged();
    void visibleChannelCountChanged();
    void categoryIdChanged();
    void showAdultChanged();
    void hasPinChanged();
    void liveSortChanged();
    void guideChanged();
    // loadGuide() has finished (with or without a guide).
    void guideSettled();

private:
    struct Snapshot;
    QDateTime now() const;
    void notify();
    void fail(const QString& message);
    void decidePhase();
    void decidePhaseKeepingPlayback();
    void observe();
    void onSyncTick();
    QCoro::Task<void> registerDevice();
    QCoro::Task<void> syncFromServer();
    QCoro::Task<void> synchronise();
    QCoro::Task<void> loadPrefs(qint64 playlistId, int generation);
    QCoro::Task<void> writeCache();
    QCoro::Task<void> rememberSelection(qint64 id);
    QCoro::Task<void> writeLocal(QList<PlaylistSource> locals);
    // The backend's list followed by this computer's list files.
    QList<PlaylistSource> withLocals(QList<PlaylistSource> remote) const;
    QCoro::Task<void> fetchAccount(PlaylistSource source, int generation, bool applyAbsent);
    void setCatalog(std::shared_ptr<const CatalogIndex::Built> built);
    void onIndexChanged();
    static void releaseOffThread(std::shared_ptr<const ChannelCatalog>&& catalog);
    void keepActiveInList();

    AppStateOptions options_;
    QString baseUrl_;
    VelmorApi* api_;
    SecureStore store_;
    QNetworkAccessManager* loaderHttp_;
    CatalogLoader loader_;
    GuideLoader guideLoader_;
    std::shared_ptr<const Guide> guide_;
    std::optional<QString> guideError_;
    bool guideBusy_ = false;
    std::optional<AppPrefs> prefs_;
    QTimer* syncTimer_;
    CatalogIndex* index_;

    Phase phase_ = Phase::booting;
    std::optional<QString> error_;
    bool offline_ = false;
    std::optional<QString> deviceCode_;
    std::optional<QString> deviceKey_;
    std::optional<QDateTime> lastSync_;
    bool observing_ = false;
    bool lifecycleConnected_ = false;

    QList<PlaylistSource> playlists_;
    QList<PlaylistSource> locals_; // the file playlists, also at the end of playlists_
    std::optional<PlaylistSource> active_;
    bool loading_ = false;
    std::optional<QString> catalogError_;
    std::optional<AccountInfo> account_;
    bool listExpired_ = false;
    int loadGeneration_ = 0;
    int bootRun_ = 0;

    std::unique_ptr<Snapshot> shown_; // what the last notify() reported
    bool catalogReplaced_ = false;
    int updating_ = 0; // while > 0 the index's own notifications wait for ours
};

} // namespace velmor
