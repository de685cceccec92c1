// SPDX-License-Identifier: GPL-3.0-or-later
#include "liveplayerviewmodel.h"

#include "apporientation.h"
#include "catalogindex.h"
#include "livesource.h"
#include "playback.h"

#include <QPointer>

namespace velmor::ui {

LivePlayerViewModel::LivePlayerViewModel(QObject* parent)
    : QObject(parent) {
    hide_.setSingleShot(true);
    connect(&hide_, &QTimer::timeout, this, [this] {
        if (shown_) setOverlay(false);
    });
    Player p;
    p.step = [](int delta) -> QCoro::Task<Ptr<Channel>> {
        QPointer<Playback> playback = LiveSource::playback();
        if (!playback) co_return Ptr<Channel>{};
        auto task = playback->step(delta);
        co_return co_await task;
    };
    p.hasError = [] {
        Playback* playback = LiveSource::playback();
        return playback && playback->hasError();
    };
    p.retry = [] {
        if (Playback* playback = LiveSource::playback()) {
            auto task = playback->retry();
            Q_UNUSED(task);
        }
    };
    p.fullScreen = [](bool on) {
        if (on)
            AppOrientation::instance()->fullscreen();
        else
            AppOrientation::instance()->normal();
    };
    p.togglePause = [] {
        if (Playback* playback = LiveSource::playback()) playback->player()->togglePause();
    };
    p.seekBy = [](double delta) {
        if (Playback* playback = LiveSource::playback()) playback->player()->seekBy(delta);
    };
    p.returnToLive = [] {
        if (Playback* playback = LiveSource::playback()) playback->player()->returnToLive();
    };
    attach(LiveSource::index(), std::move(p));
    // How far behind the live edge, from whichever player is current (a step may swap it).
    if (Playback* playback = LiveSource::playback()) {
        auto follow = [this, playback] {
            disconnect(buffer_);
            MpvPlayer* player = playback->player();
            buffer_ = connect(player, &MpvPlayer::bufferChanged, this, [this, player] { setBehindLive(player->behindLive()); });
            setBehindLive(player->behindLive());
        };
        follow();
        connect(playback, &Playback::playerChanged, this, follow);
    }
}

void LivePlayerViewModel::setBehindLive(double seconds) {
    if (seconds == behindLive_) return;
    behindLive_ = seconds;
    Q_EMIT behindChanged();
}

QString LivePlayerViewModel::behindLabel(double seconds) {
    const qint64 s = qint64(seconds + 0.5);
    const QString mmss = QStringLiteral("%1:%2").arg((s / 60) % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QChar(0x2212) + (s >= 3600 ? QString::number(s / 3600) + u':' + mmss : mmss);
}

QString LivePlayerViewModel::badgeText() const {
    return behind() ? behindLabel(behindLive_) : QStringLiteral("CANLI");
}

void LivePlayerViewModel::togglePause() {
    if (player_.togglePause) player_.togglePause();
    moved_ = true;
    setOverlay(true);
    scheduleHide();
    Q_EMIT behindChanged();
}

void LivePlayerViewModel::seekBy(double delta) {
    if (player_.seekBy) player_.seekBy(delta);
    moved_ = true;
    setOverlay(true);
    scheduleHide();
    Q_EMIT behindChanged();
}

void LivePlayerViewModel::returnToLive() {
    if (player_.returnToLive) player_.returnToLive();
    moved_ = false;
    Q_EMIT behindChanged();
}

void LivePlayerViewModel::attach(CatalogIndex* index, Player player) {
    index_ = index;
    player_ = std::move(player);
}

void LivePlayerViewModel::setHideMs(int ms) {
    hideMs_ = ms;
    Q_EMIT overlayChanged();
}

void LivePlayerViewModel::setOverlay(bool visible) {
    if (visible == overlay_) return;
    overlay_ = visible;
    Q_EMIT overlayChanged();
}

void LivePlayerViewModel::open() {
    shown_ = true;
    setOverlay(true);
    if (player_.fullScreen) player_.fullScreen(true);
    scheduleHide();
    Q_EMIT shownChanged();
}

void LivePlayerViewModel::close() {
    if (!shown_) return;
    shown_ = false;
    ++generation_; // a step still under way no longer shows anything
    hide_.stop();
    if (player_.fullScreen) player_.fullScreen(false);
    Q_EMIT shownChanged();
}

void LivePlayerViewModel::toggle() {
    setOverlay(!overlay_);
    if (overlay_)
        scheduleHide();
    else
        hide_.stop();
}

// Restarted, never stacked: only the latest period counts.
void LivePlayerViewModel::scheduleHide() {
    if (!tracksOpen_) hide_.start(hideMs_);
}

void LivePlayerViewModel::step(int delta) {
    auto task = runStep(delta);
    Q_UNUSED(task);
}

QCoro::Task<void> LivePlayerViewModel::runStep(int delta) {
    if (!player_.step) co_return;
    QPointer<LivePlayerViewModel> self(this);
    const int generation = generation_;
    auto task = player_.step(delta);
    const Ptr<Channel> channel = co_await task;
    if (!self || !channel || !shown_ || generation != generation_) co_return;
    if (index_) index_->rememberChannel(*channel);
    setOverlay(true);
    scheduleHide();
}

LivePlayerViewModel::Key LivePlayerViewModel::keyAction(int key, bool autoRepeat) {
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
        return autoRepeat ? Key::none : Key::close;
    case Qt::Key_Up:
    case Qt::Key_ChannelDown:
        return Key::previous;
    case Qt::Key_Down:
    case Qt::Key_ChannelUp:
        return Key::next;
    // Held, it keeps going back or forward.
    case Qt::Key_Left:
        return Key::back;
    case Qt::Key_Right:
        return Key::forward;
    default:
        break;
    }
    // Holding any other key acts once.
    if (autoRepeat) return Key::none;
    switch (key) {
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::enter;
    case Qt::Key_Menu:
    case Qt::Key_Info:
        return Key::tracks;
    case Qt::Key_Space:
    case Qt::Key_MediaTogglePlayPause:
    case Qt::Key_MediaPause:
        return Key::pause;
    default:
        return Key::none;
    }
}

bool LivePlayerViewModel::keyPressed(int key, bool autoRepeat) {
    switch (keyAction(key, autoRepeat)) {
    case Key::none:
        return false;
    case Key::close:
        Q_EMIT closeRequested();
        return true;
    case Key::previous:
        step(-1);
        return true;
    case Key::next:
        step(+1);
        return true;
    case Key::enter:
        if (player_.hasError && player_.hasError()) {
            if (player_.retry) player_.retry();
        } else {
            toggle();
        }
        return true;
    case Key::tracks:
        Q_EMIT tracksRequested();
        return true;
    case Key::pause:
        togglePause();
        return true;
    case Key::back:
        seekBy(-kSeekStep);
        return true;
    case Key::forward:
        seekBy(kSeekStep);
        return true;
    case Key::reveal:
        setOverlay(true);
        scheduleHide();
        return true;
    }
    return false;
}

void LivePlayerViewModel::dragEnded() {
    const qreal d = drag_;
    drag_ = 0;
    if (qAbs(d) <= kSwipe) return;
    step(d < 0 ? +1 : -1);
}

} // namespace velmor::ui
