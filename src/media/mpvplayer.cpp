// SPDX-License-Identifier: GPL-3.0-or-later
#include "mpvplayer.h"

#include "streamaddress.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <mpv/client.h>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcMedia, "velmor.media")

namespace velmor {

// What the wakeup callback needs: the player to post to, and a flag so that a burst of events
// costs one queued call. The callback is removed before the player lets go of it.
struct MpvPlayer::Wakeup {
    // Set before the callback is installed and not changed afterwards, so libmpv's thread can read
    // it without a lock.
    MpvPlayer* player = nullptr;
    // True from the moment a call is posted until drainEvents clears it.
    std::atomic<bool> queued{false};

    // libmpv's thread: post, nothing else.
    static void fire(void* data) {
        auto* w = static_cast<Wakeup*>(data);
        // exchange returns the old value, so of several wakeups in a row only the first gets past
        // here.
        if (w->queued.exchange(true)) return;
        MpvPlayer* p = w->player;
        // The player is also the context object: the call runs on its thread, and Qt drops it if
        // the player is destroyed first.
        QMetaObject::invokeMethod(
            p, [p] { p->drainEvents(); }, Qt::QueuedConnection);
    }
};

namespace {

// Counts the cores whose shutdown runs in the background.
struct Shutdowns {
    std::mutex lock;
    std::condition_variable done;
    // Guarded by lock. Raised before a shutdown thread starts and lowered once libmpv is gone, so
    // 0 means that no core is still going down.
    int pending = 0;
};
Shutdowns& shutdowns() {
    static Shutdowns s;
    return s;
}

// Shared by the property writes, which nobody awaits: their replies come as an event kind of their
// own, and handleEvent does not look the id up.
enum ReplyKind : quint64 { propertyReply = 0 };

// Property observation ids.
enum Observed : quint64 {
    obsTimePos = 1,
    obsDuration,
    obsPause,
    obsPausedForCache,
    obsSeeking,
    obsVideoParams,
    obsTrackList,
    obsAlang,
    obsSlang,
    obsSid,
    obsAid,
    obsCacheState,
};

// Copies the text, so the result may outlive the event that the node belongs to. Any other format
// gives a null string.
QString nodeString(const mpv_node* n) {
    return n && n->format == MPV_FORMAT_STRING ? QString::fromUtf8(n->u.string) : QString();
}

// Returns a pointer into the map, valid as long as the map is. Null goes in and comes out without
// harm, so calls nest: nodeInt(member(nullptr, "w")) is 0.
const mpv_node* member(const mpv_node* map, const char* key) {
    if (!map || map->format != MPV_FORMAT_NODE_MAP) return nullptr;
    for (int i = 0; i < map->u.list->num; ++i)
        if (qstrcmp(map->u.list->keys[i], key) == 0) return &map->u.list->values[i];
    return nullptr;
}

qint64 nodeInt(const mpv_node* n, qint64 fallback = 0) {
    if (!n) return fallback;
    if (n->format == MPV_FORMAT_INT64) return n->u.int64;
    // Drops the fraction: 2.9 becomes 2.
    if (n->format == MPV_FORMAT_DOUBLE) return qint64(n->u.double_);
    return fallback;
}

bool nodeFlag(const mpv_node* n) {
    return n && n->format == MPV_FORMAT_FLAG && n->u.flag;
}

// A refused option is logged and start-up goes on without it.
void setOption(mpv_handle* h, const char* name, const QByteArray& value) {
    const int rc = mpv_set_option_string(h, name, value.constData());
    if (rc < 0) qCDebug(lcMedia).noquote() << "mpv error: option" << name << mpv_error_string(rc);
}

// A key/value option ("demuxer-lavf-o") set as a node map, so that values may hold commas.
void setMapOption(mpv_handle* h, const char* name, const char* key, const QByteArray& value) {
    // libmpv's structs take non-const char pointers, hence the copies. They need to live only
    // until mpv_set_option returns, since libmpv copies the data.
    QByteArray k(key), v(value);
    char* keys[] = {k.data()};
    mpv_node values[1];
    values[0].format = MPV_FORMAT_STRING;
    values[0].u.string = v.data();
    mpv_node_list list{1, values, keys};
    mpv_node node;
    node.format = MPV_FORMAT_NODE_MAP;
    node.u.list = &list;
    const int rc = mpv_set_option(h, name, MPV_FORMAT_NODE, &node);
    if (rc < 0) qCDebug(lcMedia).noquote() << "mpv error: option" << name << mpv_error_string(rc);
}

mpv_handle* createHandle(const PlayerConfig& c) {
    // libmpv reads numbers with the C locale's decimal point.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* h = mpv_create();
    if (!h) return nullptr;
    // Nothing from the user's mpv setup, no scripts, no youtube-dl: only what we set here.
    setOption(h, "config", "no");
    setOption(h, "load-scripts", "no");
    setOption(h, "ytdl", "no");
    setOption(h, "osc", "no");
    setOption(h, "input-default-bindings", "no");
    setOption(h, "input-vo-keyboard", "no");
    setOption(h, "idle", "yes");
    setOption(h, "keep-open", "no");
    // Until a video item attaches, frames are decoded (so the picture size is known) but not drawn.
    setOption(h, "vo", "null");
    setOption(h, "hwdec", "no");
    // Without hardware decoding no interop is needed either; loading them probes CUDA and VA-API
    // and prints each missing driver to standard error ("Cannot load libcuda.so.1").
    setOption(h, "gpu-hwdec-interop", "no");
    const QByteArray ao = c.audioOutput.isEmpty() ? qgetenv("VELMOR_AUDIO_OUTPUT") : c.audioOutput.toUtf8();
    if (!ao.isEmpty()) setOption(h, "ao", ao);
    // No sound device, or one that goes away: play on silent. Without this libmpv drops the
    // audio, and the film ends as an error (or stalls) instead of reaching its end.
    setOption(h, "audio-fallback-to-null", "yes");
    setOption(h, "title", c.title.toUtf8());
    setOption(h, "demuxer-max-bytes", QByteArray::number(c.cacheBytes));
    setOption(h, "demuxer-max-back-bytes", QByteArray::number(c.cacheBytes));
    setOption(h, "network-timeout", QByteArray::number(c.networkTimeoutSeconds));
    setOption(h, "demuxer-lavf-analyzeduration", QByteArray::number(c.analyzeSeconds));
    // One address, one stream: when ffmpeg cannot read it, libmpv must not go on to read the
    // address as a playlist of its own and open the entries one by one.
    if (c.streamsOnly) setOption(h, "demuxer", "lavf");
    if (c.backBuffer) {
        setOption(h, "cache", "yes");
        setOption(h, "demuxer-seekable-cache", "yes");
    }
    setOption(h, "user-agent", MpvPlayer::userAgent());
    const QByteArray whitelist = MpvPlayer::protocolWhitelist().toUtf8();
    setMapOption(h, "demuxer-lavf-o", "protocol_whitelist", whitelist);
    setMapOption(h, "stream-lavf-o", "protocol_whitelist", whitelist);
    // Subtitles: white text on a translucent black box, centred near the bottom.
    setOption(h, "sub-font-size", "32");
    setOption(h, "sub-scale-by-window", "no");
    setOption(h, "sub-color", "#FFFFFFFF");
    setOption(h, "sub-back-color", "#AA000000");
    setOption(h, "sub-border-size", "0");
    setOption(h, "sub-shadow-offset", "4");
    setOption(h, "sub-shadow-color", "#AA000000");
    setOption(h, "sub-align-x", "center");
    setOption(h, "sub-align-y", "bottom");
    setOption(h, "sub-margin-x", "16");
    setOption(h, "sub-margin-y", "24");
    setOption(h, "background", "#000000");
    setOption(h, "keepaspect", "yes");
    for (const auto& [name, value] : c.extraOptions)
        setOption(h, name.constData(), value);
    if (mpv_initialize(h) < 0) {
        mpv_terminate_destroy(h);
        return nullptr;
    }
    // VELMOR_MPV_LOG (e.g. "v") shows more of libmpv's log for debugging; only errors count.
    const QByteArray level =
        qEnvironmentVariableIsSet("VELMOR_MPV_LOG") ? qgetenv("VELMOR_MPV_LOG") : "error";
    mpv_request_log_messages(h, level.constData());
    mpv_observe_property(h, obsTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, obsDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, obsPause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(h, obsPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(h, obsSeeking, "seeking", MPV_FORMAT_FLAG);
    mpv_observe_property(h, obsVideoParams, "video-params", MPV_FORMAT_NODE);
    mpv_observe_property(h, obsTrackList, "track-list", MPV_FORMAT_NODE);
    mpv_observe_property(h, obsAlang, "alang", MPV_FORMAT_STRING);
    mpv_observe_property(h, obsSlang, "slang", MPV_FORMAT_STRING);
    mpv_observe_property(h, obsSid, "sid", MPV_FORMAT_STRING);
    mpv_observe_property(h, obsAid, "aid", MPV_FORMAT_STRING);
    mpv_observe_property(h, obsCacheState, "demuxer-cache-state", MPV_FORMAT_NODE);
    return h;
}

} // namespace

// ---- MpvCore

MpvCore::MpvCore(mpv_handle* handle)
    : handle_(handle) {
    // The program's end waits (briefly) for cores still shutting down, so that no libmpv thread
    // runs while the process tears itself down.
    static const bool waitsAtExit = [] {
        // The static's initialiser runs once, so one routine serves however many cores are made.
        // Qt calls it while the application object is being destroyed.
        qAddPostRoutine([] { MpvCore::waitForShutdowns(1500); });
        return true;
    }();
    Q_UNUSED(waitsAtExit);
}

MpvCore::~MpvCore() {
    if (!handle_) return;
    {
        std::lock_guard g(shutdowns().lock);
        // Counted before the thread exists; otherwise waitForShutdowns could see 0 while a
        // shutdown was about to begin.
        ++shutdowns().pending;
    }
    // mpv_terminate_destroy blocks until the core has stopped, so it runs away from the calling
    // thread. The handle is captured by value because this object is gone by then.
    std::thread([h = handle_] {
        mpv_terminate_destroy(h);
        // Taken only after the slow call, so that other shutdowns and pendingShutdowns do not wait
        // for it.
        std::lock_guard g(shutdowns().lock);
        --shutdowns().pending;
        shutdowns().done.notify_all();
    }).detach();
}

int MpvCore::pendingShutdowns() {
    std::lock_guard g(shutdowns().lock);
    return shutdowns().pending;
}

// True as soon as no shutdown is pending, at once if there is none; false when the time runs out
// first. The wait releases the lock, so that the threads can count down.
bool MpvCore::waitForShutdowns(int timeoutMs) {
    std::unique_lock g(shutdowns().lock);
    return shutdowns().done.wait_for(g, std::chrono::milliseconds(timeoutMs),
                                     [] { return shutdowns().pending == 0; });
}

// ---- configuration and tracks

PlayerConfig PlayerConfig::live() {
    PlayerConfig c;
    // On a channel change libmpv waits this long for the old live stream's reader to stop by
    // itself before it cancels it (0.1 s by default); the HLS reader waiting for its next segment
    // only looks every 0.1 s, so a zap lost that time. A live stream left behind is cancelled at once.
    c.extraOptions.append(std::pair<QByteArray, QByteArray>("demuxer-termination-timeout", "0"));
    return c;
}

PlayerConfig PlayerConfig::ready() {
    PlayerConfig c = live();
    c.cacheBytes = kReadyCacheBytes;
    // Silent until it is swapped in; its sound is decoded all the same, so that it starts at once.
    c.extraOptions.append(std::pair<QByteArray, QByteArray>("mute", "yes"));
    // libmpv's default is a decoding thread per core, each with frames of its own: a few are
    // enough for a live channel and keep a waiting player's memory small.
    c.extraOptions.append(std::pair<QByteArray, QByteArray>("vd-lavc-threads", "4"));
    return c;
}

PlayerConfig PlayerConfig::vod() {
    PlayerConfig c;
    // 64 MiB, or 67108864 bytes, in each direction.
    c.cacheBytes = 64 * 1024 * 1024;
    // Leaves the choice of demuxer to libmpv; createHandle forces lavf only when this is set.
    c.streamsOnly = false;
    return c;
}

QVariantMap MediaTrack::toVariant() const {
    return {
        {QStringLiteral("id"), id}, {QStringLiteral("language"), language}, {QStringLiteral("title"), title}};
}

namespace {
QVariantList variants(const QList<MediaTrack>& tracks) {
    QVariantList out;
    for (const auto& t : tracks)
        out.append(t.toVariant());
    return out;
}
// The two values that libmpv's aid and sid accept besides a track number. They lead the audio and
// subtitle lists even when no file is open.
QList<MediaTrack> pseudoTracks() {
    return {MediaTrack{QStringLiteral("auto"), {}, {}}, MediaTrack{QStringLiteral("no"), {}, {}}};
}
} // namespace

// ---- addresses

bool MpvPlayer::isAllowedAddress(const QString& url) {
    return StreamAddress::isPlayable(StreamAddress::split(url).address);
}

QByteArray MpvPlayer::userAgent() {
    // The literals are joined at compile time, so VELMOR_VERSION must be a string literal.
    return QByteArrayLiteral("Velmor/" VELMOR_VERSION);
}

// ffmpeg checks nested protocols against the same list: https runs over tls, and that over tcp, so
// all three are named. crypto serves encrypted HLS segments.
QString MpvPlayer::protocolWhitelist() {
    // No "file": a provider's playlist must not make us read local files.
    return QStringLiteral("http,https,tcp,tls,crypto,data,udp,rtp");
}

QString redactAddress(const QString& written) {
    // The header suffix may carry cookies and tokens: only its presence is told.
    const StreamAddress parts = StreamAddress::split(written);
    const QString suffix = parts.hasSuffix ? QStringLiteral("|***") : QString();
    const QString url = parts.address;
    QUrl u(url);
    if (!u.isValid()) return QStringLiteral("<adres>") + suffix;
    if (!u.userInfo().isEmpty()) u.setUserInfo(QStringLiteral("***"));
    // Panel stream paths carry the account: /live/USER/PASS/ID.ext, /movie/…, /series/…
    static const QRegularExpression panelPath(QStringLiteral("^/(live|movie|series|timeshift)/[^/]+/[^/]+/"));
    QString path = u.path(QUrl::FullyEncoded);
    path.replace(panelPath, QStringLiteral("/\\1/***/***/"));
    u.setPath(path, QUrl::TolerantMode);
    if (u.hasQuery()) {
        QUrlQuery q(u);
        static const QRegularExpression secret(
            QStringLiteral("^(user(name)?|pass(word)?|token|key|auth|sig)$"),
            QRegularExpression::CaseInsensitiveOption);
        QList<std::pair<QString, QString>> items = q.queryItems(QUrl::FullyEncoded);
        for (auto& [k, v] : items)
            if (secret.match(k).hasMatch()) v = QStringLiteral("***");
        q.setQueryItems(items);
        u.setQuery(q);
    }
    return u.toString(QUrl::FullyEncoded) + suffix;
}

QString redactText(const QString& text) {
    static const QRegularExpression address(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^\\s'\"]+"));
    QString out;
    qsizetype at = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at) + redactAddress(m.captured());
        // The next round copies from here, and the return adds what follows the last address; a
        // text without one comes back whole.
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

// ---- player

MpvPlayer::MpvPlayer(PlayerConfig config, QObject* parent)
    : QObject(parent)
    , config_(std::move(config)) {
    mpv_handle* h = createHandle(config_);
    if (!h) {
        // Set directly, without a signal, since nothing can be connected during construction.
        // core_ stays null, and the methods that need it check for that.
        error_ = QStringLiteral("libmpv başlatılamadı");
        qCDebug(lcMedia) << "mpv error: libmpv could not be initialised";
        return;
    }
    core_ = std::make_shared<MpvCore>(h);
    wakeup_ = std::make_unique<Wakeup>();
    // Filled in before the callback is installed, because libmpv may call it from its own thread
    // right away.
    wakeup_->player = this;
    mpv_set_wakeup_callback(h, &Wakeup::fire, wakeup_.get());
    audioTracks_ = subtitleTracks_ = pseudoTracks();
}

MpvPlayer::~MpvPlayer() {
    dispose();
}

mpv_handle* MpvPlayer::handle() const {
    return core_ ? core_->handle() : nullptr;
}

void MpvPlayer::dispose() {
    // Makes a second call harmless, such as the destructor's after an explicit dispose.
    if (!core_) return;
    mpv_handle* h = core_->handle();
    // After this returns libmpv calls no more into us.
    mpv_set_wakeup_callback(h, nullptr, nullptr);
    // Told to stop at once, without waiting for the answer (nobody listens any more).
    const char* stop[] = {"stop", nullptr};
    mpv_command_async(h, 0, stop);
    // Cleared before the coroutines are resumed below, so a command they send next returns at once
    // instead of joining waiting_. The loop walks a copy of the keys, as finishCommand erases
    // entries.
    core_.reset();
    // Awaiting commands end with an error rather than hang.
    for (quint64 id : waiting_.keys())
        finishCommand(id, MPV_ERROR_UNINITIALIZED);
    Q_EMIT disposedChanged();
}

void MpvPlayer::finishCommand(quint64 id, int status) {
    const auto it = waiting_.find(id);
    // Replies that nobody waits for end here, such as an id already finished.
    if (it == waiting_.end()) return;
    const std::coroutine_handle<> h = *it;
    // Erased, and the status stored, before the resume: the coroutine picks the status up in
    // await_resume and may go straight on to send another command, which changes waiting_.
    waiting_.erase(it);
    results_.insert(id, status);
    h.resume();
}

void MpvPlayer::attachVideoOutput(mpv_handle* handle) {
    const char* vo = "libmpv";
    // For a string libmpv expects the address of the char pointer. This replaces the "null" output
    // of createHandle with the one the render API draws through.
    mpv_set_property_async(handle, propertyReply, "vo", MPV_FORMAT_STRING, &vo);
}

QCoro::Task<int> MpvPlayer::command(QList<QByteArray> args, QList<std::pair<QByteArray, QByteArray>> fileOptions) {
    if (!core_) co_return MPV_ERROR_UNINITIALIZED;
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.constData());
    argv.push_back(nullptr);
    const quint64 id = nextId();
    int rc = 0;
    if (!fileOptions.isEmpty()) {
        // loadfile URL replace, with per-file options (named arguments: the address and the values
        // are not parsed as a command line, whatever characters they hold).
        mpv_node items[4];
        char* keys[4] = {const_cast<char*>("name"), const_cast<char*>("url"), const_cast<char*>("flags"),
                         const_cast<char*>("options")};
        for (int i = 0; i < 3; ++i) {
            items[i].format = MPV_FORMAT_STRING;
            items[i].u.string = const_cast<char*>(argv[size_t(i)]);
        }
        std::vector<char*> optKeys;
        std::vector<mpv_node> optValues(size_t(fileOptions.size()));
        for (qsizetype i = 0; i < fileOptions.size(); ++i) {
            optKeys.push_back(fileOptions[i].first.data());
            optValues[size_t(i)].format = MPV_FORMAT_STRING;
            optValues[size_t(i)].u.string = fileOptions[i].second.data();
        }
        mpv_node_list optList{int(fileOptions.size()), optValues.data(), optKeys.data()};
        items[3].format = MPV_FORMAT_NODE_MAP;
        items[3].u.list = &optList;
        mpv_node_list list{4, items, keys};
        mpv_node node;
        node.format = MPV_FORMAT_NODE_MAP;
        node.u.list = &list;
        rc = mpv_command_node_async(core_->handle(), id, &node);
    } else {
        rc = mpv_command_async(core_->handle(), id, argv.data());
    }
    if (rc < 0) co_return rc;
    // Resumed by the reply (or by disposal) with libmpv's status.
    struct Reply {
        MpvPlayer* player;
        quint64 id;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { player->waiting_.insert(id, h); }
        int await_resume() { return player->results_.take(id); }
    };
    co_return co_await Reply{this, id};
}

QCoro::Task<void> MpvPlayer::open(QString url, RequestHeaders::Fields headers,
                                  std::optional<double> startSeconds) {
    if (!core_) co_return;
    resetMediaState();
    url_ = url;
    Q_EMIT urlChanged();
    setError(QString());
    const StreamAddress parts = StreamAddress::split(url);
    if (!StreamAddress::isPlayable(parts.address)) {
        const QString text = QStringLiteral("Bu adres açılamaz");
        // Whatever played before stops: the refused address is what the user asked for.
        QPointer<MpvPlayer> self(this);
        auto s = command({"stop"});
        co_await s;
        if (!self) co_return;
        setError(text);
        Q_EMIT errorOccurred(text);
        co_return;
    }
    // The headers go with this file only (per-file options), so the next channel starts clean; ffmpeg
    // sends them for the playlist, its segments and its keys.
    const RequestHeaders::Fields fields = RequestHeaders::merged(std::move(headers), parts.headers);
    QList<std::pair<QByteArray, QByteArray>> options;
    options.append({"user-agent", RequestHeaders::value(fields, "User-Agent").value_or(userAgent())});
    options.append({"referrer", RequestHeaders::value(fields, "Referer").value_or(QByteArray())});
    QByteArray others; // a string list: "," separates, "\," is a comma inside a field
    for (const auto& [name, value] : fields) {
        if (name == "User-Agent" || name == "Referer") continue;
        if (!others.isEmpty()) others.append(',');
        others.append(QByteArray(name + ": " + value).replace(',', "\\,"));
    }
    options.append({"http-header-fields", others});
    if (startSeconds && *startSeconds > 0) options.append({"start", QByteArray::number(*startSeconds, 'f', 3)});
    QPointer<MpvPlayer> self(this);
    auto load = command({"loadfile", StreamAddress::forPlayer(parts.address), "replace"}, options);
    const int rc = co_await load;
    if (!self) co_return;
    if (rc < 0 && rc != MPV_ERROR_UNINITIALIZED) {
        const QString text =
            QString::fromUtf8(mpv_error_string(rc)) + QStringLiteral(": ") + redactAddress(url);
        setError(text);
        Q_EMIT errorOccurred(text);
    }
}

QCoro::Task<void> MpvPlayer::stop() {
    auto s = command({"stop"});
    co_await s;
}

QCoro::Task<void> MpvPlayer::setPaused(bool paused) {
    auto s = command({"set", "pause", paused ? "yes" : "no"});
    co_await s;
}

void MpvPlayer::openUrl(const QString& url, double startSeconds) {
    // The returned task is dropped here and in the calls below: a QCoro task starts at once and
    // its coroutine runs on without it.
    open(url, {}, startSeconds > 0 ? std::optional<double>(startSeconds) : std::nullopt);
}
void MpvPlayer::stopPlayback() {
    stop();
}
void MpvPlayer::pause() {
    setPaused(true);
}
void MpvPlayer::resume() {
    setPaused(false);
}
void MpvPlayer::togglePause() {
    // libmpv flips its own value, so a paused_ that lags behind does not matter.
    command({"cycle", "pause"});
}
void MpvPlayer::seek(double seconds) {
    // Clamped at 0 because libmpv counts a negative absolute time from the end of the file.
    command({"seek", QByteArray::number(qMax(0.0, seconds), 'f', 3), "absolute"});
}

void MpvPlayer::seekBy(double delta) {
    if (bufferEnd_ <= bufferStart_) {
        command({"seek", QByteArray::number(delta, 'f', 3), "relative"});
        return;
    }
    // A little inside the ends: at the very end the demuxer would wait for data that is not there yet.
    const double target = qBound(bufferStart_ + 0.1, position_ + delta, qMax(bufferStart_ + 0.1, bufferEnd_ - 1.0));
    command({"seek", QByteArray::number(target, 'f', 3), "absolute"});
}

void MpvPlayer::returnToLive() {
    // playing first, then the seek: the audio output then restarts once, from the new place
    setPaused(false);
    if (bufferEnd_ > bufferStart_)
        command({"seek", QByteArray::number(qMax(bufferStart_, bufferEnd_ - 1.0), 'f', 3), "absolute"});
}

void MpvPlayer::readCacheState(const mpv_node* state) {
    // the seekable range that holds the position, else the last one
    double start = 0, end = 0;
    const mpv_node* ranges = member(state, "seekable-ranges");
    if (ranges && ranges->format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < ranges->u.list->num; ++i) {
            const mpv_node* r = &ranges->u.list->values[i];
            const mpv_node* a = member(r, "start");
            const mpv_node* b = member(r, "end");
            if (!a || !b || a->format != MPV_FORMAT_DOUBLE || b->format != MPV_FORMAT_DOUBLE) continue;
            start = a->u.double_;
            end = b->u.double_;
            if (start <= position_ && position_ <= end) break;
        }
    }
    if (start != bufferStart_ || end != bufferEnd_) {
        bufferStart_ = start;
        bufferEnd_ = end;
        Q_EMIT bufferChanged();
    }
}

void MpvPlayer::setTrackProperty(const QString& name, const QString& value) {
    // The set command parses text, so a track number, "auto" and "no" all pass the same way.
    command({"set", name.toUtf8(), value.toUtf8()});
}

QString MpvPlayer::trackProperty(const QString& name) const {
    // The value last reported by libmpv: one just written shows only after its change event has
    // been handled.
    return trackProps_.value(name);
}

QVariantList MpvPlayer::videoTrackList() const {
    return variants(videoTracks_);
}
QVariantList MpvPlayer::audioTrackList() const {
    return variants(audioTracks_);
}
QVariantList MpvPlayer::subtitleTrackList() const {
    return variants(subtitleTracks_);
}

// ---- events

void MpvPlayer::drainEvents() {
    // A call queued before dispose may still arrive after it.
    if (!core_) return;
    mpv_handle* h = core_->handle();
    // Cleared before reading, so an event that arrives during the loop posts a new call. Cleared
    // afterwards, one landing between the last read and the clearing would sit unread.
    wakeup_->queued.store(false);
    // Tested again for each event, since a slot or a resumed coroutine may have disposed the
    // player.
    while (core_) {
        // The timeout of 0 makes this return at once, with MPV_EVENT_NONE when the queue is empty.
        mpv_event* e = mpv_wait_event(h, 0);
        if (e->event_id == MPV_EVENT_NONE) break;
        handleEvent(*e);
    }
}

void MpvPlayer::handleEvent(const mpv_event& e) {
    switch (e.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* p = static_cast<mpv_event_property*>(e.data);
        mpv_node node;
        const mpv_node* value = nullptr;
        // Every observed property arrives as one of these formats; wrap the plain ones in a node.
        switch (p->format) {
        case MPV_FORMAT_NODE:
            value = static_cast<mpv_node*>(p->data);
            break;
        case MPV_FORMAT_DOUBLE:
            node.format = MPV_FORMAT_DOUBLE;
            node.u.double_ = *static_cast<double*>(p->data);
            value = &node;
            break;
        case MPV_FORMAT_FLAG:
            node.format = MPV_FORMAT_FLAG;
            node.u.flag = *static_cast<int*>(p->data);
            value = &node;
            break;
        case MPV_FORMAT_STRING:
            node.format = MPV_FORMAT_STRING;
            node.u.string = *static_cast<char**>(p->data);
            value = &node;
            break;
        default:
            break; // unavailable
        }
        handleProperty(p->name, value);
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
        finishCommand(e.reply_userdata, e.error);
        break;
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if (e.error < 0) qCDebug(lcMedia).noquote() << "mpv error: property" << mpv_error_string(e.error);
        break;
    case MPV_EVENT_START_FILE:
        loading_ = true;
        setCompleted(false);
        setBuffering(true);
        break;
    case MPV_EVENT_FILE_LOADED:
        loaded_ = true;
        Q_EMIT playingChanged();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        loading_ = false;
        setBuffering(pausedForCache_ || seeking_);
        Q_EMIT playbackStarted();
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<mpv_event_end_file*>(e.data);
        loading_ = false;
        loaded_ = false;
        setBuffering(false);
        if (end->reason == MPV_END_FILE_REASON_EOF) setCompleted(true);
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            const QString text =
                QString::fromUtf8(mpv_error_string(end->error)) + QStringLiteral(": ") + redactAddress(url_);
            setError(text);
            Q_EMIT errorOccurred(text);
        }
        Q_EMIT playingChanged();
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* m = static_cast<mpv_event_log_message*>(e.data);
        // A sound device that fails is not a failed stream: libmpv plays on silent (see
        // audio-fallback-to-null), so its complaint is only logged.
        const QByteArray prefix(m->prefix);
        const bool audioOutput = prefix == "ao" || prefix.startsWith("ao/");
        if (m->log_level > MPV_LOG_LEVEL_ERROR || audioOutput) {
            qCDebug(lcMedia).noquote() << "mpv:"
                                       << redactText(QString::fromUtf8(m->prefix) + QStringLiteral(": ") +
                                                     QString::fromUtf8(m->text).trimmed());
            break;
        }
        // ffmpeg's messages quote addresses, and panel addresses carry the account.
        const QString text = redactText(QString::fromUtf8(m->prefix) + QStringLiteral(": ") +
                                        QString::fromUtf8(m->text).trimmed());
        setError(text);
        Q_EMIT errorOccurred(text);
        break;
    }
    default:
        break;
    }
}

void MpvPlayer::handleProperty(const char* name, const mpv_node* value) {
    const QByteArray n(name);
    if (n == "time-pos") {
        // At the end of a file libmpv withdraws the position and the duration before it reports the
        // end: keep the last values (an open resets them), or the end would read as a jump back to 0.
        if (!value || value->format != MPV_FORMAT_DOUBLE) return;
        const double v = value->u.double_;
        if (v != position_) {
            position_ = v;
            Q_EMIT positionChanged();
            if (bufferEnd_ > bufferStart_) Q_EMIT bufferChanged(); // behindLive moved with it
        }
    } else if (n == "duration") {
        if (!value || value->format != MPV_FORMAT_DOUBLE) return;
        const double v = value->u.double_;
        if (v != duration_) {
            duration_ = v;
            Q_EMIT durationChanged();
        }
    } else if (n == "pause") {
        const bool v = nodeFlag(value);
        if (v != paused_) {
            paused_ = v;
            Q_EMIT pausedChanged();
            Q_EMIT playingChanged();
        }
    } else if (n == "paused-for-cache") {
        pausedForCache_ = nodeFlag(value);
        setBuffering(loading_ || pausedForCache_ || seeking_);
    } else if (n == "seeking") {
        seeking_ = nodeFlag(value);
        setBuffering(loading_ || pausedForCache_ || seeking_);
    } else if (n == "video-params") {
        setVideoSize(int(nodeInt(member(value, "w"))), int(nodeInt(member(value, "h"))));
    } else if (n == "track-list") {
        readTracks(value);
    } else if (n == "demuxer-cache-state") {
        readCacheState(value);
    } else {
        trackProps_.insert(QString::fromLatin1(n), nodeString(value));
    }
}

// Builds the lists afresh and replaces the old ones only if something differs. Without a file the
// audio and subtitle lists shrink to the pseudo tracks.
void MpvPlayer::readTracks(const mpv_node* list) {
    QList<MediaTrack> video, audio = pseudoTracks(), subs = pseudoTracks();
    QString selAudio = QStringLiteral("no"), selSub = QStringLiteral("no");
    if (list && list->format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < list->u.list->num; ++i) {
            const mpv_node* t = &list->u.list->values[i];
            const QString type = nodeString(member(t, "type"));
            // Ids become text to match "auto" and "no". libmpv numbers each type separately, so
            // audio and subtitles may both have a "1"; the separate lists keep them apart.
            MediaTrack track{QString::number(nodeInt(member(t, "id"))), nodeString(member(t, "lang")),
                             nodeString(member(t, "title"))};
            const bool selected = nodeFlag(member(t, "selected"));
            if (type == QLatin1String("video")) {
                video.append(track);
            } else if (type == QLatin1String("audio")) {
                if (selected) selAudio = track.id;
                audio.append(track);
            } else if (type == QLatin1String("sub")) {
                if (selected) selSub = track.id;
                subs.append(track);
            }
        }
    }
    if (video == videoTracks_ && audio == audioTracks_ && subs == subtitleTracks_ &&
        selAudio == selectedAudio_ && selSub == selectedSubtitle_)
        return;
    // False once a file is closed, so the fall back to "no" is not logged as a choice.
    const bool anyTrack = list && list->format == MPV_FORMAT_NODE_ARRAY && list->u.list->num > 0;
    if (anyTrack && (selAudio != selectedAudio_ || selSub != selectedSubtitle_)) {
        // Which languages the preferences led to, for whoever reads the log.
        const auto named = [](const QList<MediaTrack>& tracks, const QString& id) -> QString {
            for (const MediaTrack& t : tracks)
                if (t.id == id && !t.language.isEmpty()) return id + QStringLiteral(" (") + t.language + u')';
            return id;
        };
        qCDebug(lcMedia).noquote() << "media: audio track" << named(audio, selAudio) << "subtitles"
                                   << named(subs, selSub);
    }
    // All five are stored before the one signal, so that a slot reads lists and selections that
    // belong together.
    videoTracks_ = video;
    audioTracks_ = audio;
    subtitleTracks_ = subs;
    selectedAudio_ = selAudio;
    selectedSubtitle_ = selSub;
    Q_EMIT tracksChanged();
}

void MpvPlayer::setBuffering(bool value) {
    // Like the setters below, signals only a real change, and stores the value first so that slots
    // read the new one.
    if (value == buffering_) return;
    buffering_ = value;
    Q_EMIT bufferingChanged();
}

void MpvPlayer::setCompleted(bool value) {
    if (value == completed_) return;
    completed_ = value;
    Q_EMIT completedChanged();
    Q_EMIT playingChanged();
}

void MpvPlayer::setError(const QString& text) {
    if (text == error_) return;
    error_ = text;
    Q_EMIT errorChanged();
}

void MpvPlayer::setVideoSize(int width, int height) {
    // Width and height change together under one signal, so no slot sees a new width with an old
    // height.
    if (width == videoWidth_ && height == videoHeight_) return;
    videoWidth_ = width;
    videoHeight_ = height;
    Q_EMIT videoSizeChanged();
}

void MpvPlayer::resetMediaState() {
    setCompleted(false);
    if (bufferStart_ != 0 || bufferEnd_ != 0) {
        bufferStart_ = bufferEnd_ = 0;
        Q_EMIT bufferChanged();
    }
    if (position_ != 0) {
        position_ = 0;
        Q_EMIT positionChanged();
    }
    if (duration_ != 0) {
        duration_ = 0;
        Q_EMIT durationChanged();
    }
}

} // namespace velmor
