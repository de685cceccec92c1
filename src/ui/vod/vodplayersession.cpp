// SPDX-License-Identifier: GPL-3.0-or-later
#include "vodplayersession.h"

#include "desktopbridge.h"

#include "app.h"
#include "apporientation.h"
#include "trackprefs.h"
#include "vodfeed.h"

#include <QTimer>

namespace velmor::ui {

VodPlayerSession::VodPlayerSession(VodFeed* shared, QObject* parent)
    : QObject(parent)
    , feed_(shared)
    , player_(new MpvPlayer(PlayerConfig::vod(), this)) {
    MpvPlayer* p = player_;
    connect(p, &MpvPlayer::positionChanged, this, [this, p] { model_.onPosition(p->position()); });
    connect(p, &MpvPlayer::durationChanged, this, [this, p] { model_.onDuration(p->duration()); });
    connect(p, &MpvPlayer::playingChanged, this, [this, p] { model_.onPlaying(p->playing()); });
    connect(p, &MpvPlayer::bufferingChanged, this, [this, p] { model_.onBuffering(p->buffering()); });
    connect(p, &MpvPlayer::completedChanged, this, [this, p] {
        if (p->completed()) model_.onCompleted();
    });
    connect(p, &MpvPlayer::errorOccurred, &model_, &VodPlayerViewModel::onError);
    connect(p, &MpvPlayer::videoSizeChanged, this, [this, p] { model_.onVideoWidth(p->videoWidth()); });
    connect(&model_, &VodPlayerViewModel::openRequested, this, [this](const QString& url, double start) {
        auto t = openItem(url, start);
        Q_UNUSED(t);
    });
    connect(&model_, &VodPlayerViewModel::seekRequested, p, &MpvPlayer::seek);
    connect(&model_, &VodPlayerViewModel::togglePlayRequested, p, &MpvPlayer::togglePause);
    connect(&model_, &VodPlayerViewModel::closeRequested, this, [this] {
        auto t = closeAndRelease({});
        Q_UNUSED(t);
    });
    QPointer<VodFeed> feed = feed_;
    model_.save = [this, feed](const ProgressEntry& e, bool notify) {
        if (feed) lastSave_.emplace(feed->saveProgress(e, notify));
    };
    model_.progressOf = [feed](const QString& key) {
        return feed ? feed->snapshot().progressOf(key) : std::nullopt;
    };
    trackPrefs = [feed]() -> std::optional<std::pair<QString, QString>> {
        if (!feed || !feed->appState()) return std::nullopt;
        return std::pair{feed->appState()->audioLang(), feed->appState()->subtitleLang()};
    };
    model_.listExpired = [feed] {
        return feed &&
               (feed->snapshot().listExpired || (feed->appState() && feed->appState()->listAccountExpired()));
    };
}

VodPlayerSession::~VodPlayerSession() {
    release();
}

void VodPlayerSession::start() {
    DesktopBridge::watchVod(this);
    if (feed_) {
        auto [items, start] = feed_->takePending();
        model_.setItems(std::move(items), start);
    }
    // The live player pauses while a movie plays, and picks up again when it closes.
    const auto& live = live_;
    if (live.hasCurrent && live.playing && live.hasCurrent() && live.playing()) {
        live.pause();
        resumeLive_ = live.retry;
    }
    if (AppOrientation* o = orientation_) {
        QPointer<VodPlayerSession> self(this);
        // Closing the window: the position is written before the player goes.
        closeAction_ = o->addBeforeClose([self](std::function<void()> done) {
            if (!self) return done();
            auto t = self->closeAndRelease(std::move(done));
            Q_UNUSED(t);
        });
        o->fullscreen();
    }
    // The first item opens once the window has drawn the picture's item, so that libmpv draws
    // into it from the first frame on: a file opened before that has its video output switched
    // while it plays, which can stall a short file that is already read to its end.
    if (!video_ || video_->framesRendered() > 0) {
        model_.begin();
        return;
    }
    const auto begin = [this] {
        if (!firstFrame_) return; // begun already
        disconnect(firstFrame_);
        firstFrame_ = {};
        if (!released_) model_.begin();
    };
    // Queued: the item's signal is not the place to open a file from.
    firstFrame_ = connect(video_, &MpvVideoItem::framesRenderedChanged, this, begin, Qt::QueuedConnection);
    QTimer::singleShot(kFirstFrameWait, this, begin);
}

void VodPlayerSession::togglePause() {
    model_.togglePlay();
}

void VodPlayerSession::showIn(QQuickItem* host) {
    if (!host || video_) return;
    video_ = new MpvVideoItem(host);
    video_->setZ(-1);
    video_->setPlayer(player_);
    const auto fit = [this, host] {
        if (video_) video_->setSize(host->size());
    };
    connect(host, &QQuickItem::widthChanged, video_, fit);
    connect(host, &QQuickItem::heightChanged, video_, fit);
    fit();
}

QCoro::Task<void> VodPlayerSession::openItem(QString url, double start) {
    QPointer<VodPlayerSession> self(this);
    QPointer<MpvPlayer> player = player_;
    if (!player) co_return;
    if (const auto langs = trackPrefs ? trackPrefs() : std::nullopt) {
        auto prefs = applyTrackPrefs(player.data(), langs->first, langs->second);
        co_await prefs;
    }
    if (!self || !player || released_) co_return;
    auto open = player->open(url, {}, start > 0 ? std::optional<double>(start) : std::nullopt);
    co_await open;
}

QCoro::Task<void> VodPlayerSession::closeAndRelease(std::function<void()> done) {
    QPointer<VodPlayerSession> self(this);
    model_.close(); // saves (notify) once; a second close does nothing
    if (lastSave_) {
        auto save = std::move(*lastSave_);
        lastSave_.reset();
        co_await save;
    }
    if (self && done) self->resumeLive_ = {}; // the window is closing: nothing plays again
    if (self) self->release();
    if (done) done();
    if (self) Q_EMIT self->finished();
}

void VodPlayerSession::release() {
    if (released_) return;
    released_ = true;
    if (AppOrientation* o = orientation_) {
        if (closeAction_) o->removeBeforeClose(closeAction_);
        o->normal();
    }
    closeAction_ = 0;
    if (player_) player_->dispose();
    if (resumeLive_) std::exchange(resumeLive_, {})();
}

} // namespace velmor::ui
