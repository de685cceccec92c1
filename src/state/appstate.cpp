// SPDX-License-Identifier: GPL-3.0-or-later
#include "appstate.h"

#include "appconfig.h"
#include "datadir.h"
#include "channel.h"
#include "errors.h"
#include "filekv.h"
#include "httpfetch.h"
#include "logmask.h"
#include "prefsstore.h"
#include "storageerror.h"
#include "useragent.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMetaMethod>
#include <QNetworkAccessManager>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

// Tasks are created in a statement of their own and then awaited: g++ 12 destroys class-type
// temporaries inside a co_await expression twice.

namespace velmor {

namespace {

// Catalogs up to this many channels are prepared and freed on the UI thread: a worker's round trip
// costs more than the work.
constexpr qsizetype backgroundBelow = 2000;

bool isFirstRunOrReady(Phase p) {
    return p == Phase::ready || p == Phase::needsPlaylist;
}

std::optional<QString> textMember(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        throw TypeError(QStringLiteral("backend: \"%1\" is not a string").arg(QLatin1String(key)));
    return v.toString();
}

// A store write whose failure only costs the next start its value: logged, never raised.
QCoro::Task<void> logged(QCoro::Task<void> write, const char* area) {
    try {
        co_await write;
    } catch (const std::exception& e) {
        qDebug().noquote().nospace() << area << ": " << e.what();
    }
}

} // namespace

// The values behind the property signals as the last notify() reported them.
struct AppState::Snapshot {
    Phase phase;
    std::optional<QString> error;
    bool offline;
    QList<PlaylistSource> playlists;
    std::optional<PlaylistSource> active;
    bool loading;
    std::optional<QString> catalogError;
    std::optional<AccountInfo> account;
    bool listExpired;
    bool listAccountExpired;
    std::optional<QString> deviceCode, deviceKey;
    qsizetype visibleChannelCount = 0;
    QString categoryId;
    bool showAdult = false;
    bool hasPin = false;
    QString liveSort;
};

AppState::AppState(AppStateOptions options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , baseUrl_(options_.baseUrl.isEmpty() ? AppConfig::baseUrl() : options_.baseUrl)
    , api_(new VelmorApi(baseUrl_, this))
    , store_(options_.secureKv ? SecureStore(options_.secureKv) : SecureStore())
    , loaderHttp_(new QNetworkAccessManager(this))
    , loader_(loaderHttp_, options_.catalogLimits)
    , guideLoader_(loaderHttp_,
                   options_.guideFolder.isEmpty() ? dataDir() + QStringLiteral("/guide") : options_.guideFolder,
                   options_.guideLimits)
    , syncTimer_(new QTimer(this))
    , index_(new CatalogIndex(this)) {
    api_->setTimeout(options_.apiTimeout);
    connect(index_, &CatalogIndex::changed, this, &AppState::onIndexChanged);
    connect(index_, &CatalogIndex::lastChannelRemembered, this, [this](const QString& id) {
        auto writing = logged(store_.setLastChannelId(id), "last channel");
    });
    syncTimer_->setInterval(options_.syncInterval);
    connect(syncTimer_, &QTimer::timeout, this, &AppState::onSyncTick);
    shown_ = std::make_unique<Snapshot>(
        Snapshot{phase_, error_, offline_, playlists_, active_, loading_, catalogError_, account_,
                 listExpired_, false, deviceCode_, deviceKey_, index_->visibleChannelCount(),
                 index_->categoryId(), index_->showAdult(), index_->hasPin(), index_->liveSort()});
}

AppState::~AppState() = default;

QDateTime AppState::now() const {
    return options_.clock ? options_.clock() : QDateTime::currentDateTimeUtc();
}

// ---- observation ----

void AppState::notify() {
    Snapshot& s = *shown_;
    const bool accountExpired = listAccountExpired();
    const auto update = [](auto& shown, const auto& current, auto signal, AppState* self) {
        if (shown == current) return;
        shown = current;
        (self->*signal)();
    };
    update(s.phase, phase_, &AppState::phaseChanged, this);
    update(s.error, error_, &AppState::errorChanged, this);
    update(s.offline, offline_, &AppState::offlineChanged, this);
    // The accounts of every listed playlist are hidden in log lines from now on.
    if (s.playlists != playlists_) LogMask::remember(playlists_);
    update(s.playlists, playlists_, &AppState::playlistsChanged, this);
    update(s.active, active_, &AppState::activeChanged, this);
    update(s.loading, loading_, &AppState::loadingChanged, this);
    update(s.catalogError, catalogError_, &AppState::catalogErrorChanged, this);
    if (!(s.account.has_value() == account_.has_value() &&
          (!account_ ||
           (s.account->status == account_->status && s.account->expiresAt == account_->expiresAt &&
            s.account->maxConnections == account_->maxConnections &&
            s.account->activeConnections == account_->activeConnections &&
            s.account->isTrial == account_->isTrial)))) {
        s.account = account_;
        Q_EMIT accountChanged();
    }
    update(s.listExpired, listExpired_, &AppState::listExpiredChanged, this);
    update(s.listAccountExpired, accountExpired, &AppState::listAccountExpiredChanged, this);
    if (s.deviceCode != deviceCode_ || s.deviceKey != deviceKey_) {
        s.deviceCode = deviceCode_;
        s.deviceKey = deviceKey_;
        Q_EMIT deviceChanged();
    }
    update(s.visibleChannelCount, index_->visibleChannelCount(), &AppState::visibleChannelCountChanged, this);
    update(s.categoryId, index_->categoryId(), &AppState::categoryIdChanged, this);
    update(s.showAdult, index_->showAdult(), &AppState::showAdultChanged, this);
    update(s.hasPin, index_->hasPin(), &AppState::hasPinChanged, this);
    update(s.liveSort, index_->liveSort(), &AppState::liveSortChanged, this);
    if (catalogReplaced_) {
        catalogReplaced_ = false;
        Q_EMIT catalogChanged();
    }
    Q_EMIT changed();
}

// The index notifies after its own changes (selection, lists, hiding, PIN); while we change it
// ourselves, our own notify() follows and covers it.
void AppState::onIndexChanged() {
    if (updating_ == 0) notify();
}

const ChannelCatalog& AppState::catalog() const {
    const auto& c = index_->catalog();
    return c ? *c : *ChannelCatalog::empty();
}

RequestHeaders::Fields AppState::requestHeaders(const Channel& channel) const {
    const QByteArrayView own = channel.requestHeaders();
    const QByteArray& listWide = catalog().requestHeaders;
    if (own.isEmpty()) return RequestHeaders::decode(listWide);
    return RequestHeaders::merged(RequestHeaders::decode(listWide), RequestHeaders::decode(own));
}

QString AppState::phaseName() const {
    switch (phase_) {
    case Phase::booting:
        return QStringLiteral("booting");
    case Phase::needsPlaylist:
        return QStringLiteral("needsPlaylist");
    case Phase::ready:
        return QStringLiteral("ready");
    case Phase::fatal:
        return QStringLiteral("fatal");
    }
    return {};
}

QVariantMap AppState::playlistMap(const PlaylistSource& source) {
    const auto orNull = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
    return {{QStringLiteral("id"), source.id},
            {QStringLiteral("name"), source.name},
            {QStringLiteral("type"), sourceTypeName(source.type)},
            {QStringLiteral("url"), source.url},
            {QStringLiteral("username"), orNull(source.username)},
            {QStringLiteral("epgUrl"), orNull(source.epgUrl)}};
}

QVariantList AppState::playlistsVariant() const {
    QVariantList list;
    list.reserve(playlists_.size());
    for (const PlaylistSource& p : playlists_)
        list.append(playlistMap(p));
    return list;
}

QVariant AppState::activeVariant() const {
    return active_ ? QVariant(playlistMap(*active_)) : QVariant();
}

QVariant AppState::accountVariant() const {
    if (!account_) return {};
    const auto orNull = [](const auto& v) { return v ? QVariant(*v) : QVariant(); };
    return QVariantMap{{QStringLiteral("status"), account_->status},
                       {QStringLiteral("expiresAt"), orNull(account_->expiresAt)},
                       {QStringLiteral("maxConnections"), orNull(account_->maxConnections)},
                       {QStringLiteral("activeConnections"), orNull(account_->activeConnections)},
                       {QStringLiteral("isTrial"), account_->isTrial},
                       {QStringLiteral("expired"), account_->expiredAt(now())}};
}

bool AppState::listAccountExpired() const {
    if (listExpired_) return true;
    return account_ && account_->expiredAt(now());
}

QString AppState::activationLink() const {
    if (!deviceCode_) return {};
    return baseUrl_ + QStringLiteral("/aktivasyon?code=") +
           QString::fromLatin1(QUrl::toPercentEncoding(*deviceCode_));
}

// ---- phases ----

void AppState::fail(const QString& message) {
    error_ = message;
    phase_ = Phase::fatal;
    notify();
}

void AppState::decidePhase() {
    phase_ = playlists_.isEmpty() ? Phase::needsPlaylist : Phase::ready;
    notify();
}

void AppState::decidePhaseKeepingPlayback() {
    if (isFirstRunOrReady(phase_)) decidePhase();
}

void AppState::observe() {
    if (observing_) return;
    observing_ = true;
    // The window program's application object reports foreground and background; a headless one
    // has no such signal, and then the program calls onLifecycleChange itself (or not at all).
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->metaObject()->indexOfSignal("applicationStateChanged(Qt::ApplicationState)") >= 0)
        lifecycleConnected_ = connect(app, SIGNAL(applicationStateChanged(Qt::ApplicationState)), this,
                                      SLOT(onLifecycleChange(Qt::ApplicationState)));
    syncTimer_->start();
}

void AppState::onSyncTick() {
    if (!isFirstRunOrReady(phase_)) return;
    auto running = quietSync();
}

void AppState::onLifecycleChange(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) return;
    decidePhaseKeepingPlayback();
    if (!isFirstRunOrReady(phase_)) return;
    if (lastSync_ && lastSync_->secsTo(now()) <= options_.staleAfter.count()) return;
    auto running = quietSync();
}

void AppState::retry() {
    auto running = boot();
}

bool AppState::selectPlaylistById(qint64 id) {
    for (const PlaylistSource& p : playlists_) {
        if (p.id != id) continue;
        auto running = selectPlaylist(p);
        return true;
    }
    return false;
}

void AppState::reloadCatalog() {
    auto running = loadCatalog(true);
}

void AppState::dispose() {
    syncTimer_->stop();
    if (lifecycleConnected_) {
        disconnect(QCoreApplication::instance(), SIGNAL(applicationStateChanged(Qt::ApplicationState)), this,
                   SLOT(onLifecycleChange(Qt::ApplicationState)));
        lifecycleConnected_ = false;
    }
    observing_ = false;
    // Screens and models listening to us let go.
    disconnect(this, nullptr, nullptr, nullptr);
}

// ---- start-up and synchronisation ----

QCoro::Task<void> AppState::boot() {
    QPointer<AppState> self(this);
    // "Tekrar dene" pressed again while a start is still waiting: only the newest one goes on.
    const int run = ++bootRun_;
    const auto superseded = [&] { return !self || bootRun_ != run; };
    phase_ = Phase::booting;
    error_.reset();
    notify();
    observe();
    if (AppConfig::misconfigured(baseUrl_)) {
        fail(misconfiguredMessage);
        co_return;
    }

    std::exception_ptr failure;
    // Past the preferences every storage failure is the secure store's: a keyring that cannot give
    // its key, or a folder it cannot write. That must end here, before anything reads an absent
    // token as "not registered": a new registration would cost the device its identity and its playlists.
    bool secureStoreStage = false;
    try {
        if (!prefs_) {
            auto loading = options_.prefsStore ? AppPrefs::load(options_.prefsStore) : AppPrefs::load();
            AppPrefs loaded = co_await loading;
            if (superseded()) co_return;
            prefs_ = std::move(loaded);
            index_->setAppPrefs(*prefs_);
        }
        secureStoreStage = true;
        auto code = store_.deviceCode();
        std::optional<QString> deviceCode = co_await code;
        auto key = store_.deviceKey();
        std::optional<QString> deviceKey = co_await key;
        auto token = store_.apiToken();
        std::optional<QString> apiToken = co_await token;
        auto channel = store_.lastChannelId();
        std::optional<QString> lastChannel = co_await channel;
        QList<PlaylistSource> locals;
        try {
            auto reading = store_.localPlaylists();
            locals = co_await reading;
        } catch (const StorageError&) {
            throw;
        } catch (const std::exception& e) {
            qDebug().noquote() << "boot: list files unreadable:" << e.what();
        }
        if (superseded()) co_return;
        locals_ = std::move(locals);
        deviceCode_ = deviceCode;
        deviceKey_ = deviceKey;
        api_->setToken(apiToken);
        ++updating_;
        index_->setLastChannelId(lastChannel);
        --updating_;
        notify();

        std::optional<ApiException> apiFailure;
        try {
            auto syncing = synchronise();
            co_await syncing;
        } catch (const ApiException& e) {
            apiFailure = e;
        }
        if (superseded()) co_return;
        if (apiFailure) {
            if (apiFailure->code() == u"device_blocked") {
                fail(blockedMessage);
                co_return;
            }
            if (apiFailure->status() != 0) throw *apiFailure;
            QList<PlaylistSource> list;
            bool unreadable = false;
            try {
                auto cached = store_.cachedPlaylists();
                list = co_await cached;
            } catch (const StorageError&) {
                throw;
            } catch (const std::exception& e) {
                qDebug().noquote() << "boot: cached playlists unreadable:" << e.what();
                unreadable = true;
            }
            if (superseded()) co_return;
            // Not the first run: the lists are the backend's and come back when it answers. Adding
            // one now would fail offline, so the start says so rather than show an empty first run.
            if (unreadable) {
                offline_ = true;
                fail(cacheUnreadableMessage);
                co_return;
            }
            qDebug().noquote() << "boot: offline," << list.size() << "cached playlists";
            offline_ = true;
            playlists_ = withLocals(std::move(list));
            keepActiveInList();
        } else {
            offline_ = false;
        }
        lastSync_ = now();
        decidePhase();
        if (phase_ == Phase::ready) {
            auto load = loadCatalog();
            co_await load;
        }
        co_return;
    } catch (const StorageError&) {
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
        secureStoreStage = false;
    }
    if (superseded()) co_return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        qDebug().noquote() << "boot:" << e.what();
    } catch (...) {
        qDebug() << "boot: unknown error";
    }
    // A storage failure is worded by its kind: the keyring, or a data folder that cannot be written
    // (which no retry mends until the folder is). An unknown one of the secure store's is the keyring.
    fail(friendlyError(failure, secureStoreStage ? keyringMessage
                                                 : QStringLiteral("Uygulama başlatılamadı. Tekrar dene.")));
}

QCoro::Task<void> AppState::registerDevice() {
    QPointer<AppState> self(this);
    auto hw = store_.hardwareId();
    const QString hardwareId = co_await hw;
    auto registering = api_->registerDevice(hardwareId, VelmorApi::osVersionText());
    const RegisterResult result = co_await registering;
    if (!self) co_return;
    auto token = store_.setApiToken(result.token);
    co_await token;
    auto device = store_.setDevice(result.deviceCode, result.deviceKey);
    co_await device;
    if (!self) co_return;
    deviceCode_ = result.deviceCode;
    deviceKey_ = result.deviceKey;
    notify();
}

QCoro::Task<void> AppState::syncFromServer() {
    QPointer<AppState> self(this);
    auto asking = api_->status();
    const QJsonObject status = co_await asking;
    if (!self) co_return;
    const std::optional<QString> code = textMember(status, "device_code");
    const std::optional<QString> key = textMember(status, "device_key");
    auto device = store_.setDevice(*code, *key);
    co_await device;
    if (!self) co_return;
    deviceCode_ = code;
    deviceKey_ = key;
    auto listing = api_->playlists();
    QList<PlaylistSource> list = co_await listing;
    if (!self) co_return;
    playlists_ = withLocals(std::move(list));
    keepActiveInList();
    notify();
    auto caching = writeCache();
    co_await caching;
}

// Registration when there is no token, then the device's status and list; a token the backend no
// longer knows (401) is replaced by a new registration, which keeps the device's playlists.
QCoro::Task<void> AppState::synchronise() {
    bool rejected = false;
    try {
        if (!api_->token()) {
            auto registering = registerDevice();
            co_await registering;
        }
        auto syncing = syncFromServer();
        co_await syncing;
    } catch (const ApiException& e) {
        if (e.status() != 401) throw;
        qDebug() << "boot: token refused, registering again";
        rejected = true;
    }
    if (!rejected) co_return;
    auto registering = registerDevice();
    co_await registering;
    auto syncing = syncFromServer();
    co_await syncing;
}

QCoro::Task<void> AppState::quietSync() {
    QPointer<AppState> self(this);
    bool blocked = false;
    const bool wasOffline = offline_;
    try {
        if (wasOffline) {
            // The start found no backend; now that it answers, the list and the identity it knows
            // replace the cached copy.
            auto syncing = synchronise();
            co_await syncing;
            if (!self) co_return;
            offline_ = false;
            qDebug() << "sync: back online with" << playlists_.size() << "playlists";
        } else {
            auto asking = api_->status();
            co_await asking;
        }
        if (!self) co_return;
        lastSync_ = now();
        const bool cameOnline = wasOffline && !offline_;
        decidePhaseKeepingPlayback();
        // The list may have changed while we were away; a selection it lost needs a new load.
        if (cameOnline && phase_ == Phase::ready && !active_) {
            auto load = loadCatalog();
            co_await load;
        }
    } catch (const ApiException& e) {
        blocked = e.code() == u"device_blocked";
        qDebug().noquote() << "sync:" << e.message();
    } catch (const std::exception& e) {
        qDebug().noquote() << "sync:" << e.what();
    }
    if (blocked && self) fail(blockedMessage);
}

// The list is the backend's; a cache that cannot be written only costs the next offline start.
QCoro::Task<void> AppState::writeCache() {
    QList<PlaylistSource> remote = playlists_;
    remote.removeIf([](const PlaylistSource& p) { return p.type == SourceType::file; });
    auto caching = logged(store_.cachePlaylists(std::move(remote)), "cache");
    co_await caching;
}

QList<PlaylistSource> AppState::withLocals(QList<PlaylistSource> remote) const {
    remote.removeIf([](const PlaylistSource& p) { return p.type == SourceType::file; });
    remote.append(locals_);
    return remote;
}

// The file playlists live in the secure store only; a failure reaches the caller (the form).
QCoro::Task<void> AppState::writeLocal(QList<PlaylistSource> locals) {
    QPointer<AppState> self(this);
    auto writing = store_.setLocalPlaylists(locals);
    co_await writing;
    if (!self) co_return;
    locals_ = std::move(locals);
    playlists_ = withLocals(playlists_);
}

void AppState::keepActiveInList() {
    if (!active_) return;
    for (const PlaylistSource& p : playlists_) {
        if (p.id == active_->id) {
            active_ = p;
            return;
        }
    }
    // The selected playlist is gone: its catalog goes with it, and a load still running for it
    // must not write its result.
    active_.reset();
    ++loadGeneration_;
    loading_ = false;
    ++updating_;
    index_->clear();
    --updating_;
    catalogReplaced_ = true;
    account_.reset();
    catalogError_.reset();
    listExpired_ = false;
}

// ---- the catalog ----

// The index frees the old catalog and its lookups off the UI thread itself.
void AppState::setCatalog(std::shared_ptr<const CatalogIndex::Built> built) {
    if (guide_) {
        guide_.reset(); // it matched the catalog that goes
        Q_EMIT guideChanged();
    }
    ++updating_;
    index_->setIndexed(std::move(built), CatalogIndex::Selection::all);
    --updating_;
    catalogReplaced_ = true;
}

// A large catalog takes tens of milliseconds to free; when we hold its last reference, a worker
// pays for it instead of the UI thread. The records are immutable and shared by atomic counts.
void AppState::releaseOffThread(std::shared_ptr<const ChannelCatalog>&& catalog) {
    std::shared_ptr<const ChannelCatalog> last = std::move(catalog);
    if (last && last.use_count() == 1 && last->items.size() > backgroundBelow)
        QThreadPool::globalInstance()->start([last = std::move(last)]() mutable { last.reset(); });
}

// ---- the programme guide ----

namespace {
QCoro::Task<QList<EpgEntry>> noGuide() {
    co_return QList<EpgEntry>{};
}

// The stored guide matched to the catalog; a large catalog is matched on a worker.
QCoro::Task<std::shared_ptr<const Guide>> matched(std::shared_ptr<const GuideFile> file,
                                                  std::shared_ptr<const ChannelCatalog> catalog) {
    if (!file) co_return std::shared_ptr<const Guide>();
    if (catalog->items.size() <= CatalogIndex::backgroundFrom) co_return Guide::make(std::move(file), std::move(catalog));
    auto work = QtConcurrent::run([file, catalog] { return Guide::make(file, catalog); });
    co_return co_await work;
}
} // namespace

QCoro::Task<QList<EpgEntry>> AppState::shortGuide(PlaylistSource source, Ptr<Channel> channel) {
    if (guide_ && channel && guide_->has(*channel)) {
        QList<EpgEntry> stored = guide_->shortGuide(*channel, now().toSecsSinceEpoch());
        if (!stored.isEmpty()) co_return stored;
    }
    auto asking = loader_.epgFor(source, *channel);
    co_return co_await asking;
}

QCoro::Task<void> AppState::loadGuide() {
    QPointer<AppState> self(this);
    const bool waited = guideBusy_;
    while (guideBusy_) {
        co_await qCoro(this, &AppState::guideSettled);
        if (!self) co_return;
    }
    // the one waited for may have been for an older catalog
    if (waited && guide_ && guide_->catalog() == index_->catalog()) co_return;
    if (!active_ || index_->catalog()->items.isEmpty()) co_return;
    guideBusy_ = true;
    const int generation = loadGeneration_;
    const PlaylistSource source = *active_;
    const std::shared_ptr<const ChannelCatalog> catalog = index_->catalog();
    const auto current = [&] { return self && loadGeneration_ == generation && index_->catalog() == catalog; };
    try {
        const qint64 at = now().toSecsSinceEpoch();
        std::shared_ptr<const GuideFile> file = guideLoader_.stored(source.id);
        if (file) {
            auto matching = matched(file, catalog);
            auto guide = co_await matching;
            if (current()) {
                guide_ = std::move(guide);
                Q_EMIT guideChanged();
            }
        }
        const QStringList urls = GuideLoader::sourcesOf(source, *catalog);
        if (current() && !urls.isEmpty() && guideLoader_.isStale(file.get(), at, urls)) {
            const GuideLoader reader = guideLoader_;
            auto refreshing = reader.refresh(source.id, urls, at);
            std::shared_ptr<const GuideFile> fresh = co_await refreshing;
            if (current() && fresh) {
                auto matching = matched(std::move(fresh), catalog);
                auto guide = co_await matching;
                if (current()) {
                    guide_ = std::move(guide);
                    guideError_.reset();
                    qDebug().noquote() << "guide:" << guide_->file().programmeCount() << "programmes,"
                                       << guide_->matched() << "channels matched";
                    Q_EMIT guideChanged();
                }
            }
        }
    } catch (const std::exception& e) {
        if (self) {
            guideError_ = friendlyError(e, QStringLiteral("Rehber yüklenemedi"));
            qDebug().noquote() << "guide:" << *guideError_;
        }
    }
    if (!self) co_return;
    guideBusy_ = false;
    Q_EMIT guideSettled();
}

// The personal lists of the playlist a load is for; a newer load brings its own.
QCoro::Task<void> AppState::loadPrefs(qint64 playlistId, int generation) {
    QPointer<AppState> self(this);
    auto loading = options_.prefsStore ? LibraryPrefs::load(options_.prefsStore, playlistId)
                                       : LibraryPrefs::load(playlistId);
    LibraryPrefs prefs = co_await loading;
    if (self && loadGeneration_ == generation) index_->setLibraryPrefs(std::move(prefs));
}

QCoro::Task<void> AppState::loadCatalog(bool force) {
    QPointer<AppState> self(this);
    if (playlists_.isEmpty()) co_return;
    if (!active_) {
        std::optional<qint64> stored;
        try {
            auto reading = store_.activePlaylistId();
            stored = co_await reading;
        } catch (const std::exception& e) {
            qDebug().noquote() << "catalog:" << e.what();
        }
        if (!self || playlists_.isEmpty()) co_return;
        if (!active_) {
            active_ = playlists_.first();
            for (const PlaylistSource& p : playlists_)
                if (stored && p.id == *stored) active_ = p;
        }
    }
    if (!force && !catalog().items.isEmpty()) co_return;

    const int generation = ++loadGeneration_;
    const PlaylistSource source = *active_;
    index_->setGuideSource([self, source](const Ptr<Channel>& channel) {
        return self ? self->shortGuide(source, channel) : QCoro::Task<QList<EpgEntry>>(noGuide());
    });
    setCatalog(nullptr);
    account_.reset();
    listExpired_ = false;
    loading_ = true;
    catalogError_.reset();
    notify();

    std::exception_ptr failure;
    try {
        auto prefs = loadPrefs(source.id, generation);
        co_await prefs;
        if (!self) co_return;
        auto loading = loader_.load(source);
        ChannelCatalog loaded = co_await loading;
        auto result = std::make_shared<const ChannelCatalog>(std::move(loaded));
        if (!self) co_return;
        if (loadGeneration_ != generation) releaseOffThread(std::move(result));
        std::shared_ptr<const CatalogIndex::Built> built;
        if (result && result->items.size() > backgroundBelow) {
            // Names, keys and flags the screens read at once, and the lookups over them, made off
            // the UI thread. The catalog moves into the task and the lookups come back through a
            // holder, not as the future's result: a copy kept in the future's store could be the
            // last owner, and would free them on the UI thread.
            auto holder = std::make_shared<std::shared_ptr<const CatalogIndex::Built>>();
            const bool sorted = index_->liveSort() == QLatin1String("az"); // the first list is A-Z
            QFuture<void> building = QtConcurrent::run(
                [holder, sorted](std::shared_ptr<const ChannelCatalog> catalog) {
                    // An A-Z list needs every channel's key at once; any other a screenful of names.
                    if (sorted)
                        CatalogIndex::prepare(*catalog);
                    else
                        CatalogIndex::prepareCategories(*catalog);
                    *holder = CatalogIndex::build(std::move(catalog));
                    if (sorted) (*holder)->warmSorted();
                },
                std::move(result));
            co_await building;
            built = std::move(*holder);
            if (!self) {
                CatalogIndex::release(std::move(built));
                co_return;
            }
        } else if (result) {
            built = CatalogIndex::build(std::move(result));
        }
        if (loadGeneration_ != generation) CatalogIndex::release(std::move(built));
        if (built) {
            const bool empty = built->catalog()->items.isEmpty();
            // The channels' names and keys and what only the A-Z order and search need are made on a
            // worker while the list is drawn.
            if (built->catalog()->items.size() > backgroundBelow)
                QThreadPool::globalInstance()->start([built] { built->warm(); }, -1);
            setCatalog(std::move(built));
            if (empty) catalogError_ = emptyCatalogMessage;
            auto accountRequest = fetchAccount(source, generation, true);
            auto guideRequest = loadGuide();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || loadGeneration_ != generation) co_return;
    if (failure) {
        catalogError_ = friendlyError(failure, QStringLiteral("Playlist yüklenemedi"));
        qDebug().noquote() << "catalog:" << *catalogError_;
        try {
            std::rethrow_exception(failure);
        } catch (const ListExpiredException&) {
            listExpired_ = true;
        } catch (...) {
        }
        auto accountRequest = fetchAccount(source, generation, false);
    }
    loading_ = false;
    notify();
}

// applyAbsent: an absent answer is applied too (after a good load); otherwise only a present one.
QCoro::Task<void> AppState::fetchAccount(PlaylistSource source, int generation, bool applyAbsent) {
    QPointer<AppState> self(this);
    auto asking = loader_.account(source);
    std::optional<AccountInfo> info = co_await asking;
    if (!self || loadGeneration_ != generation) co_return;
    if (!info && !applyAbsent) co_return;
    account_ = std::move(info);
    notify();
}

// ---- playlist management ----

QCoro::Task<void> AppState::addPlaylist(PlaylistFields fields) {
    QPointer<AppState> self(this);
    if (fields.type == SourceType::file) {
        if (!QFileInfo(fields.url).isFile()) throw XtreamException(CatalogLoader::fileMissingMessage(fields.url));
        // On this device only: ids below zero, which the backend never gives.
        PlaylistSource created;
        created.id = -1;
        for (const PlaylistSource& p : locals_)
            created.id = std::min(created.id, p.id - 1);
        created.name = fields.name;
        created.type = SourceType::file;
        created.url = QFileInfo(fields.url).absoluteFilePath();
        QList<PlaylistSource> locals = locals_;
        locals.append(created);
        auto writing = writeLocal(std::move(locals));
        co_await writing;
        if (!self) co_return;
        auto selecting = selectPlaylist(created);
        co_await selecting;
        co_return;
    }
    auto adding = api_->addPlaylist(std::move(fields));
    const PlaylistSource created = co_await adding;
    if (!self) co_return;
    playlists_.append(created);
    auto caching = writeCache();
    co_await caching;
    if (!self) co_return;
    auto selecting = selectPlaylist(created);
    co_await selecting;
}

QCoro::Task<void> AppState::selectPlaylist(PlaylistSource source) {
    // The load starts at once, together with the write of the choice: between the two the screens
    // would otherwise show the new selection with the old playlist's channels, and a second
    // selection made meanwhile would have both loads fetch the second playlist.
    active_ = source;
    phase_ = Phase::ready;
    auto writing = rememberSelection(source.id);
    auto load = loadCatalog(true);
    co_await writing;
    co_await load;
}

// The next start opens the playlist stored here: a failed write is tried once more, then told.
QCoro::Task<void> AppState::rememberSelection(qint64 id) {
    QPointer<AppState> self(this);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            auto writing = store_.setActivePlaylistId(id);
            co_await writing;
            co_return;
        } catch (const std::exception& e) {
            qDebug().noquote().nospace() << "select: attempt " << attempt << ": " << e.what();
        }
        if (!self) co_return;
    }
    Q_EMIT warning(selectionNotSavedMessage);
}

QCoro::Task<void> AppState::updatePlaylist(PlaylistSource source, PlaylistFields fields) {
    QPointer<AppState> self(this);
    PlaylistSource updated;
    if (source.type == SourceType::file) {
        // A list file stays one: another name, another file.
        if (!QFileInfo(fields.url).isFile()) throw XtreamException(CatalogLoader::fileMissingMessage(fields.url));
        updated = source;
        updated.name = fields.name;
        updated.url = QFileInfo(fields.url).absoluteFilePath();
        QList<PlaylistSource> locals = locals_;
        for (PlaylistSource& p : locals)
            if (p.id == source.id) p = updated;
        auto writing = writeLocal(std::move(locals));
        co_await writing;
        if (!self) co_return;
    } else {
        std::optional<QString> epg = source.epgUrl;
        if (epg && epg->isEmpty()) epg.reset();
        auto updating = api_->updatePlaylist(source.id, std::move(fields), epg);
        updated = co_await updating;
        if (!self) co_return;
        for (PlaylistSource& p : playlists_)
            if (p.id == source.id) p = updated;
        auto caching = writeCache();
        co_await caching;
    }
    if (!self) co_return;
    if (active_ && active_->id == source.id) {
        auto selecting = selectPlaylist(updated);
        co_await selecting;
    } else {
        notify();
    }
}

QCoro::Task<void> AppState::deletePlaylist(PlaylistSource source) {
    QPointer<AppState> self(this);
    if (source.type == SourceType::file) {
        QList<PlaylistSource> locals = locals_;
        locals.removeIf([&](const PlaylistSource& p) { return p.id == source.id; });
        auto writing = writeLocal(std::move(locals));
        co_await writing;
        if (!self) co_return;
        keepActiveInList();
    } else {
        auto deleting = api_->deletePlaylist(source.id);
        co_await deleting;
        if (!self) co_return;
        playlists_.removeIf([&](const PlaylistSource& p) { return p.id == source.id; });
        keepActiveInList();
        auto caching = writeCache();
        co_await caching;
    }
    if (!self) co_return;
    QFile::remove(guideLoader_.pathOf(source.id)); // its stored guide goes with it
    if (!self) co_return;
    decidePhase();
    if (phase_ == Phase::ready && !active_) {
        auto load = loadCatalog();
        co_await load;
    }
}

QCoro::Task<ConnectionResult> AppState::testConnection() {
    QPointer<AppState> self(this);
    if (!active_) co_return ConnectionResult{false, std::nullopt, QStringLiteral("Seçili playlist yok")};
    const PlaylistSource source = *active_;
    const auto limit = options_.connectionTestTimeout;
    // A client of its own, so that the test neither waits behind nor disturbs a running load.
    const std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager*)> http(
        new QNetworkAccessManager, [](QNetworkAccessManager* m) { m->deleteLater(); });
    QElapsedTimer clock;
    clock.start();
    std::exception_ptr failure;
    ConnectionResult result;
    try {
        if (source.type == SourceType::file) {
            const QFileInfo file(source.url);
            QFile reading(source.url);
            if (!file.exists())
                result = {false, std::nullopt, CatalogLoader::fileMissingMessage(source.url)};
            else if (!file.isFile() || !reading.open(QIODevice::ReadOnly))
                result = {false, std::nullopt, CatalogLoader::fileUnreadableMessage(source.url)};
            else
                result = {true, clock.elapsed(), std::nullopt};
        } else if (source.type == SourceType::m3u) {
            auto asking =
                HttpFetch::status(http.get(), QUrl(source.url), limit, {{"User-Agent", userAgent()}});
            const int status = co_await asking;
            const qint64 ms = clock.elapsed();
            if (status == 401 || status == 403)
                result = {false, ms, QStringLiteral("Sağlayıcı erişime izin vermiyor (%1)").arg(status)};
            else if (status >= 400 || (status >= 300 && status != 304))
                // A redirect left where it is fails the download as well.
                result = {false, ms, QStringLiteral("Sağlayıcı hata verdi (%1)").arg(status)};
            else
                result = {true, ms, std::nullopt};
        } else {
            // The whole test keeps to its own limit, also where the panel client would wait longer.
            CatalogLimits limits = options_.catalogLimits;
            limits.xtream.request = std::min(limits.xtream.request, limit);
            const CatalogLoader probe(http.get(), limits);
            auto asking = probe.xtream(source).account();
            const AccountInfo info = co_await asking;
            const qint64 ms = clock.elapsed();
            if (!self) co_return result;
            account_ = info;
            notify();
            if (info.expiredAt(now()))
                result = {false, ms, QStringLiteral("Playlist hesabının süresi dolmuş")};
            else
                result = {true, ms, std::nullopt};
        }
    } catch (const TimeoutError&) {
        result = {false, std::nullopt,
                  QStringLiteral("Sağlayıcı %1 saniyede yanıt vermedi")
                      .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count())};
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        result = {false, std::nullopt, friendlyError(failure, QStringLiteral("Sağlayıcıya ulaşılamadı"))};
    co_return result;
}

QCoro::Task<void> AppState::openListFile(QString path) {
    QPointer<AppState> self(this);
    while (phase_ == Phase::booting) {
        co_await qCoro(this, &AppState::phaseChanged);
        if (!self) co_return;
    }
    if (phase_ == Phase::fatal) co_return;
    const QFileInfo file(path);
    const QString absolute = file.absoluteFilePath();
    for (const PlaylistSource& p : locals_) {
        if (p.url != absolute) continue;
        auto selecting = selectPlaylist(p);
        co_await selecting;
        co_return;
    }
    if (!file.isFile()) {
        Q_EMIT warning(CatalogLoader::fileMissingMessage(absolute));
        co_return;
    }
    PlaylistFields fields;
    fields.name = file.completeBaseName().isEmpty() ? file.fileName() : file.completeBaseName();
    fields.type = SourceType::file;
    fields.url = absolute;
    std::exception_ptr failure;
    try {
        auto adding = addPlaylist(std::move(fields));
        co_await adding;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) Q_EMIT warning(friendlyError(failure, QStringLiteral("Playlist eklenemedi")));
}

QCoro::Task<void> AppState::checkRemotePlaylists() {
    QPointer<AppState> self(this);
    if (phase_ != Phase::needsPlaylist) co_return;
    try {
        auto listing = api_->playlists();
        QList<PlaylistSource> list = co_await listing;
        if (!self || list.isEmpty() || phase_ != Phase::needsPlaylist) co_return;
        playlists_ = withLocals(std::move(list));
        keepActiveInList();
        auto caching = writeCache();
        co_await caching;
        if (!self) co_return;
        decidePhase();
        if (phase_ == Phase::ready) {
            auto load = loadCatalog();
            co_await load;
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "remote playlists:" << e.what();
    }
}

} // namespace velmor
