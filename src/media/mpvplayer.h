// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "requestheaders.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <coroutine>
#include <memory>
#include <optional>

struct mpv_handle;
struct mpv_event;
struct mpv_node;

Q_DECLARE_LOGGING_CATEGORY(lcMedia)

namespace velmor {

// How a player is set up. Two presets: live channels and movies/episodes (a larger cache).
struct PlayerConfig {
    QString title = QStringLiteral("Velmor");
    qint64 cacheBytes = 32 * 1024 * 1024; // demuxer-max-bytes and demuxer-max-back-bytes
    // libmpv's audio output; empty: VELMOR_AUDIO_OUTPUT when set (tests and headless machines have
    // no sound device and use "null"), else libmpv's own choice.
    QString audioOutput;
    // Give up on a silent server after this long (libmpv waits 60 s by default).
    double networkTimeoutSeconds = 10;
    // Live start-up: how much of the first segment the demuxer studies before it starts.
    double analyzeSeconds = 0.5;
    // Read every address with ffmpeg's demuxers only (live channels: no playlist expansion).
    bool streamsOnly = true;
    // Keep what was played in the demuxer cache and let seeks land in it (a live channel's pause and
    // rewind); its size is cacheBytes.
    bool backBuffer = true;
    // Further libmpv options, set last (tuning and benchmarks).
    QList<std::pair<QByteArray, QByteArray>> extraOptions;

    // A neighbour channel made ready ahead: muted, with a small cache (it only follows the live edge).
    static constexpr qint64 kReadyCacheBytes = 4 * 1024 * 1024;
    static PlayerConfig live();
    static PlayerConfig ready();
    static PlayerConfig vod();
};

// One track of the playing media; the audio and subtitle lists begin with the pseudo tracks "auto"
// and "no".
struct MediaTrack {
    QString id; // "1", "2", … or "auto" / "no"
    QString language;
    QString title;
    QVariantMap toVariant() const;
    bool operator==(const MediaTrack&) const = default;
};

// The shared owner of one mpv core. The video item's renderer holds a reference too, so that its
// render context is freed on the render thread before the core goes; whoever lets go last ends the
// core, on a thread of its own so that nobody waits for libmpv's shutdown.
class MpvCore {
public:
    explicit MpvCore(mpv_handle* handle);
    ~MpvCore();
    MpvCore(const MpvCore&) = delete;
    MpvCore& operator=(const MpvCore&) = delete;
    mpv_handle* handle() const { return handle_; }

    // Cores still shutting down in the background (tests and the end of the program wait for 0).
    static int pendingShutdowns();
    // Waits up to timeoutMs for every core to have ended; true when none is left.
    static bool waitForShutdowns(int timeoutMs);

private:
    mpv_handle* handle_;
};

// A libmpv player: opens addresses, reports what libmpv observes as Qt properties and signals.
// Every value comes from libmpv's property observation and events (nothing is polled, no getter
// blocks); commands are sent asynchronously. Lives on the UI thread and is called only there.
class MpvPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY completedChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(int videoWidth READ videoWidth NOTIFY videoSizeChanged)
    Q_PROPERTY(int videoHeight READ videoHeight NOTIFY videoSizeChanged)
    Q_PROPERTY(QVariantList videoTracks READ videoTrackList NOTIFY tracksChanged)
    Q_PROPERTY(QVariantList audioTracks READ audioTrackList NOTIFY tracksChanged)
    Q_PROPERTY(QVariantList subtitleTracks READ subtitleTrackList NOTIFY tracksChanged)
    Q_PROPERTY(QString selectedAudio READ selectedAudio NOTIFY tracksChanged)
    Q_PROPERTY(QString selectedSubtitle READ selectedSubtitle NOTIFY tracksChanged)
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)
    Q_PROPERTY(bool disposed READ disposed NOTIFY disposedChanged)
    // The back buffer: the stretch of the stream libmpv's demuxer cache holds around the position,
    // on the position's time line (0 and 0 while it holds none), and how far behind its end playback
    // is, in seconds. A live channel's end is its live edge (the cache keeps reading while paused).
    Q_PROPERTY(double bufferStart READ bufferStart NOTIFY bufferChanged)
    Q_PROPERTY(double bufferEnd READ bufferEnd NOTIFY bufferChanged)
    Q_PROPERTY(double behindLive READ behindLive NOTIFY bufferChanged)

public:
    explicit MpvPlayer(PlayerConfig config = PlayerConfig::live(), QObject* parent = nullptr);
    ~MpvPlayer() override;

    // The address schemes a provider may hand us; anything else (local files, fd://, edl://,
    // av://, libmpv's own protocols) is refused before it reaches libmpv. Within those schemes the
    // address is not judged: what ffmpeg and the server accept plays.
    static bool isAllowedAddress(const QString& url);
    // ffmpeg's protocol whitelist for everything libmpv opens on behalf of an address.
    static QString protocolWhitelist();

    // Opens url (replacing what plays), with HTTP headers for it, its segments and keys, and a start
    // position in seconds (none: from the beginning, or the live edge). A header suffix on the
    // address ("…|User-Agent=…&Referer=…") is split off and goes over the headers given. The
    // User-Agent is Velmor's own unless the headers name one.
    // Completes when libmpv has accepted the request (or refused it: then error is set).
    QCoro::Task<void> open(QString url, RequestHeaders::Fields headers = {},
                           std::optional<double> startSeconds = std::nullopt);
    // Completes when libmpv has stopped.
    QCoro::Task<void> stop();
    QCoro::Task<void> setPaused(bool paused);

    Q_INVOKABLE void openUrl(const QString& url, double startSeconds = 0);
    Q_INVOKABLE void stopPlayback();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void seek(double seconds); // absolute
    // Within the back buffer: by delta seconds, kept inside what the cache holds.
    Q_INVOKABLE void seekBy(double delta);
    // Plays on from the end of the back buffer (a live channel's live edge).
    Q_INVOKABLE void returnToLive();
    // "alang", "slang", "sid", "aid" and the other libmpv properties, as text.
    Q_INVOKABLE void setTrackProperty(const QString& name, const QString& value);
    Q_INVOKABLE void selectAudio(const QString& id) { setTrackProperty(QStringLiteral("aid"), id); }
    Q_INVOKABLE void selectSubtitle(const QString& id) { setTrackProperty(QStringLiteral("sid"), id); }
    // The last values libmpv reported for the track properties ("alang", "slang", "sid", "aid").
    Q_INVOKABLE QString trackProperty(const QString& name) const;

    // Disposal: stops observing, lets go of the core (its shutdown runs in the background) and
    // returns at once. Later calls do nothing.
    Q_INVOKABLE void dispose();

    double position() const { return position_; }
    double duration() const { return duration_; }
    bool playing() const { return loaded_ && !paused_ && !completed_; }
    bool paused() const { return paused_; }
    bool buffering() const { return buffering_; }
    bool completed() const { return completed_; }
    const QString& error() const { return error_; }
    int videoWidth() const { return videoWidth_; }
    int videoHeight() const { return videoHeight_; }
    const QList<MediaTrack>& videoTracks() const { return videoTracks_; }
    const QList<MediaTrack>& audioTracks() const { return audioTracks_; }
    const QList<MediaTrack>& subtitleTracks() const { return subtitleTracks_; }
    QVariantList videoTrackList() const;
    QVariantList audioTrackList() const;
    QVariantList subtitleTrackList() const;
    const QString& selectedAudio() const { return selectedAudio_; }
    const QString& selectedSubtitle() const { return selectedSubtitle_; }
    const QString& url() const { return url_; }
    bool disposed() const { return !core_; }
    const PlayerConfig& config() const { return config_; }
    double bufferStart() const { return bufferStart_; }
    double bufferEnd() const { return bufferEnd_; }
    double behindLive() const { return bufferEnd_ > bufferStart_ ? qMax(0.0, bufferEnd_ - position_) : 0.0; }

    // The core, for applyTrackPrefs and the video item; null once disposed.
    mpv_handle* handle() const;
    std::shared_ptr<MpvCore> core() const { return core_; }
    // Called by the video item (any thread) once its render context exists: from then on libmpv
    // draws video through it.
    static void attachVideoOutput(mpv_handle* handle);
    // "Velmor/" and the version: the User-Agent of every media request.
    static QByteArray userAgent();
    struct Wakeup;

Q_SIGNALS:
    void positionChanged();
    void durationChanged();
    void playingChanged();
    void pausedChanged();
    void bufferingChanged();
    void completedChanged();
    void errorChanged();
    // Every error libmpv reports (its error-level messages and failed loads), as they come.
    void errorOccurred(const QString& message);
    void videoSizeChanged();
    void tracksChanged();
    void urlChanged();
    void disposedChanged();
    void bufferChanged();
    // A file was opened and its first frame (or, without video, its playback) is under way.
    void playbackStarted();

private:
    void drainEvents();
    void handleEvent(const mpv_event& event);
    void handleProperty(const char* name, const mpv_node* value);
    void readTracks(const mpv_node* list);
    void readCacheState(const mpv_node* state);
    void setBuffering(bool value);
    void setCompleted(bool value);
    void setError(const QString& text);
    void setVideoSize(int width, int height);
    void resetMediaState();
    void finishCommand(quint64 id, int status);
    // fileOptions: libmpv options for the file a "loadfile" opens, restored when it ends.
    QCoro::Task<int> command(QList<QByteArray> args, QList<std::pair<QByteArray, QByteArray>> fileOptions = {});
    quint64 nextId() { return ++requestId_; }

    PlayerConfig config_;
    std::shared_ptr<MpvCore> core_;
    std::unique_ptr<Wakeup> wakeup_;
    quint64 requestId_ = 0;
    // Commands awaiting libmpv's reply, and replies not yet taken.
    QHash<quint64, std::coroutine_handle<>> waiting_;
    QHash<quint64, int> results_;

    double position_ = 0;
    double bufferStart_ = 0, bufferEnd_ = 0;
    double duration_ = 0;
    bool paused_ = false;
    bool loaded_ = false;
    bool loading_ = false;
    bool pausedForCache_ = false;
    bool seeking_ = false;
    bool buffering_ = false;
    bool completed_ = false;
    QString error_;
    int videoWidth_ = 0;
    int videoHeight_ = 0;
    QList<MediaTrack> videoTracks_;
    QList<MediaTrack> audioTracks_;
    QList<MediaTrack> subtitleTracks_;
    QString selectedAudio_ = QStringLiteral("auto");
    QString selectedSubtitle_ = QStringLiteral("auto");
    QHash<QString, QString> trackProps_;
    QString url_;
};

// The address with its credentials hidden, for log lines: user info, the user name and password of
// panel stream paths (/live/USER/PASS/…), credential-like query values and a header suffix.
QString redactAddress(const QString& url);
// A log text with every address in it redacted.
QString redactText(const QString& text);

} // namespace velmor
