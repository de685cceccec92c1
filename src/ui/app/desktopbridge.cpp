// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktopbridge.h"

#include "app.h"
#include "imagecache.h"
#include "mprisservice.h"
#include "screensaverinhibitor.h"
#include "sessionbus.h"
#include "vodplayersession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkDiskCache>
#include <QUrl>

#include "appstate.h"
#include "mpvplayer.h"
#include "playback.h"

namespace velmor::ui {

using platform::MediaControls;

namespace {
// Connects the player on screen with the desktop: media controls, track details and the hold on
// the screen saver. The players' signals lead to update(), which picks the active player afresh, a
// movie before live television, and derives the state from it. Requests from the desktop go the
// other way, through onRequest(), to the same choice of player. install() has to come before
// watchLive() and watchVod(), which do nothing without the bridge.
QPointer<DesktopBridge> bridge;
} // namespace

DesktopBridge::DesktopBridge(QWindow* window, QObject* parent)
    : QObject(parent)
    , window_(window) {
    std::optional<QDBusConnection> bus = platform::SessionBus::connect();
    inhibitor_ = new platform::ScreenSaverInhibitor(bus, this);
    // Without a session bus nothing is published, but controls_ is still kept up to date.
    if (bus) mpris_ = platform::MprisService::start(&controls_, *bus, this);
    connect(&controls_, &MediaControls::requested, this, &DesktopBridge::onRequest);
    connect(&controls_, &MediaControls::volumeRequested, this, [this](double v) {
        // The desktop counts volume from 0 to 1 and the player in percent, so 0.5 is sent as "50".
        if (MpvPlayer* p = activePlayer()) p->setTrackProperty(QStringLiteral("volume"), QString::number(v * 100));
        controls_.setVolume(v);
    });
    if (window_) connect(window_, &QWindow::visibilityChanged, this, &DesktopBridge::update);
}

void DesktopBridge::install(QWindow* window, QObject* parent) {
    if (!bridge) bridge = new DesktopBridge(window, parent);
}

DesktopBridge* DesktopBridge::instance() {
    return bridge;
}

void DesktopBridge::watchLive(Playback* playback) {
    if (!bridge) return;
    bridge->live_ = playback;
    connect(playback, &Playback::changed, bridge, &DesktopBridge::update);
    connect(playback, &Playback::playerChanged, bridge, &DesktopBridge::update);
    bridge->update();
}

void DesktopBridge::watchVod(VodPlayerSession* session) {
    if (!bridge) return;
    bridge->vod_ = session;
    if (session) {
        connect(session->model(), &VodPlayerViewModel::itemChanged, bridge, &DesktopBridge::update);
        // Queued, so that update() runs once the session is fully gone; vod_ is then null and the
        // live player can take over.
        connect(session, &QObject::destroyed, bridge, &DesktopBridge::update, Qt::QueuedConnection);
        connect(session, &VodPlayerSession::finished, bridge, &DesktopBridge::update, Qt::QueuedConnection);
    }
    bridge->update();
}

bool DesktopBridge::holdsScreen(bool playing, bool hasPicture, QWindow::Visibility visibility) {
    // Paused playback, sound without a picture and a hidden or minimized window all let the screen
    // saver run.
    return playing && hasPicture && visibility != QWindow::Hidden && visibility != QWindow::Minimized;
}

MediaControls::Status DesktopBridge::statusFor(bool hasItem, bool paused) {
    if (!hasItem) return MediaControls::Status::stopped;
    return paused ? MediaControls::Status::paused : MediaControls::Status::playing;
}

bool DesktopBridge::screenHeld() const {
    return inhibitor_ && inhibitor_->held();
}

bool DesktopBridge::vodActive() const {
    // A disposed player counts as none, even while its session still exists.
    return vod_ && vod_->player() && !vod_->player()->disposed();
}

MpvPlayer* DesktopBridge::activePlayer() const {
    if (vodActive()) return vod_->player();
    if (live_ && live_->current()) return live_->player();
    return nullptr;
}

void DesktopBridge::watchPlayer(MpvPlayer* player) {
    // update() comes here on every signal, so an unchanged player must keep its links; connecting
    // again would multiply the calls.
    if (player == watched_) return;
    for (const auto& c : std::as_const(playerLinks_))
        disconnect(c);
    playerLinks_.clear();
    watched_ = player;
    if (!player) return;
    // A volume asked for from the desktop stays when another player takes the screen.
    if (controls_.volume() < 1.0)
        player->setTrackProperty(QStringLiteral("volume"), QString::number(controls_.volume() * 100));
    for (auto signal : {&MpvPlayer::pausedChanged, &MpvPlayer::playingChanged, &MpvPlayer::videoSizeChanged,
                        &MpvPlayer::disposedChanged})
        playerLinks_ << connect(player, signal, this, &DesktopBridge::update);
}

void DesktopBridge::close() {
    // Each later update() takes the closed branch, so a late signal from a player cannot hold the
    // screen again.
    closed_ = true;
    update();
}

void DesktopBridge::update() {
    if (closed_) {
        watchPlayer(nullptr);
        inhibitor_->setHeld(false);
        controls_.setStatus(MediaControls::Status::stopped);
        return;
    }
    MpvPlayer* player = activePlayer();
    watchPlayer(player);
    const bool paused = player && player->paused();
    controls_.setStatus(statusFor(player != nullptr, paused));
    bool playing = player && player->playing();
    bool hasPicture = player && player->videoWidth() > 0;
    // A channel change keeps the hold: the next picture is on its way.
    if (player && !vodActive() && live_ && live_->current()) {
        // While a channel loads, playing() and the video width may not yet show a picture, so only
        // a pause or an error releases the hold here.
        playing = !player->paused();
        hasPicture = !live_->hasError();
    }
    // A window that no longer exists counts as hidden, which releases the hold.
    const QWindow::Visibility visibility = window_ ? window_->visibility() : QWindow::Hidden;
    inhibitor_->setHeld(holdsScreen(playing, hasPicture, visibility));
    updateMetadata();
}

void DesktopBridge::updateMetadata() {
    MediaControls::Metadata m;
    if (vodActive()) {
        VodPlayerViewModel* model = vod_->model();
        m.trackId = QStringLiteral("vod/%1").arg(model->index());
        m.title = model->title();
        m.subtitle = model->subtitle();
        // Seconds become microseconds: 90.5 s gives 90500000.
        m.lengthMicroseconds = qint64(vod_->player()->duration() * 1e6);
        // There is no step back in a movie or series, and onRequest() ignores previous there to
        // match.
        controls_.setCanStep(model->hasNext(), false);
        controls_.setMetadata(m);
        return;
    }
    if (live_ && live_->current()) {
        const Ptr<Channel>& channel = live_->current();
        m.trackId = QStringLiteral("live/") + channel->id();
        m.title = channel->displayName();
        // The picture and the programme on air are looked up once per channel.
        if (programmeFor_ != channel->id()) {
            // Stored before the lookup starts, because the lookup calls updateMetadata() again and
            // must not start another. The old title is cleared so that it never shows under the
            // new channel.
            programmeFor_ = channel->id();
            programme_.clear();
            art_ = artFile(channel->logo().value_or(QString()));
            lookUpProgramme(channel);
        }
        m.artUrl = art_;
        m.subtitle = programme_;
        // Stepping needs a second channel to go to, in either direction.
        controls_.setCanStep(live_->stepList().size() > 1, live_->stepList().size() > 1);
        controls_.setMetadata(m);
        return;
    }
    controls_.setCanStep(false, false);
    // With nothing playing, the empty details replace those of the last item.
    controls_.setMetadata(m);
}

// The channel is taken by value, so the coroutine keeps its own reference while it waits, even if
// the viewer has moved on.
QCoro::Task<void> DesktopBridge::lookUpProgramme(Ptr<Channel> channel) {
    QPointer<AppState> app = App::instance()->appState();
    if (!app) co_return;
    QPointer<DesktopBridge> self(this);
    // Each lookup takes a new number. If channel A starts number 1 and a switch to B starts number
    // 2, A's late answer finds 2 and is dropped.
    const int generation = ++generation_;
    auto t = app->epgFor(channel);
    const QList<EpgEntry> entries = co_await t;
    if (!self || generation != generation_) co_return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The end is exclusive: at exactly 20:00 a programme from 19:00 to 20:00 is over and the one
    // starting at 20:00 matches.
    for (const EpgEntry& e : entries)
        if (e.start <= now && now < e.end) programme_ = e.title;
    updateMetadata();
}

void DesktopBridge::onRequest(MediaControls::Action action) {
    using A = MediaControls::Action;
    // The same order as in activePlayer(), so a request reaches the player whose details the
    // desktop shows.
    if (vodActive()) {
        MpvPlayer* p = vod_->player();
        switch (action) {
        case A::play:
            p->resume();
            break;
        case A::pause:
        case A::stop: // a movie keeps its place: stopping it from outside is a pause
            p->pause();
            break;
        case A::playPause:
            vod_->togglePause();
            break;
        case A::next:
            if (vod_->model()->hasNext()) vod_->model()->next();
            break;
        case A::previous:
            break;
        }
        return;
    }
    if (!live_ || !live_->current()) return;
    MpvPlayer* p = live_->player();
    switch (action) {
    case A::play:
        p->resume();
        break;
    case A::pause:
        p->pause();
        break;
    case A::playPause:
        p->togglePause();
        break;
    // Unlike a movie, a live channel has no place to keep, so stop really ends it.
    case A::stop:
        live_->stopPlayback();
        break;
    case A::next:
        live_->stepBy(+1);
        break;
    case A::previous:
        live_->stepBy(-1);
        break;
    }
}

// Returns a file address for a logo that the image cache already holds, and an empty string
// otherwise; nothing is downloaded here.
QString DesktopBridge::artFile(const QString& url) {
    const QUrl address(url);
    if (url.isEmpty() || !address.isValid()) return {};
    const QString folder = QFileInfo(ImageCache::folder()).path() + QStringLiteral("/art");
    // The hash turns an address of any length and characters into a valid file name, the same one
    // each time, so an earlier copy is found again.
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
    const QString path = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(path)) return QUrl::fromLocalFile(path).toString();
    QNetworkDiskCache cache;
    cache.setCacheDirectory(ImageCache::folder());
    // The cache returns null for an address it does not hold; otherwise the caller owns the
    // device.
    std::unique_ptr<QIODevice> data(cache.data(address));
    if (!data) return {};
    QDir().mkpath(folder);
    // Written under another name and renamed when complete, so that the existence check above
    // never finds a half-written picture.
    QFile out(path + QStringLiteral(".part"));
    if (!out.open(QIODevice::WriteOnly) || out.write(data->readAll()) < 0 || !out.flush()) return {};
    out.close();
    if (!QFile::rename(out.fileName(), path)) {
        QFile::remove(out.fileName());
        return {};
    }
    // The copies are few and small; the oldest go beyond a bound.
    const QFileInfoList copies = QDir(folder).entryInfoList(QDir::Files, QDir::Time);
    // QDir::Time sorts the newest first, so everything from index kArtFiles on is the oldest.
    for (qsizetype i = kArtFiles; i < copies.size(); ++i)
        QFile::remove(copies[i].filePath());
    return QUrl::fromLocalFile(path).toString();
}

} // namespace velmor::ui
