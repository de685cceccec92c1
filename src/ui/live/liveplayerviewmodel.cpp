// SPDX-License-Identifier: GPL-3.0-or-later
#include "liveplayerviewmodel.h"

#include "keymap.h"

#include "catalogindex.h"
#include "mpvplayer.h"
#include "playback.h"

#include <QPointer>

namespace velmor::ui {

// Holds the state of the full-screen live player: whether it is open, whether its overlay shows
// and when that hides. Keys and gestures lead to a few shared methods, which act on the player
// through the callbacks given to attach, each tested before use. Most then show the overlay and
// restart the one hide timer. A channel step waits for its answer, which counts only if the player
// has not been closed meanwhile. The badge combines the lag the player reports with whether the
// user paused or sought.
LivePlayerViewModel::LivePlayerViewModel(QObject* parent)
    : QObject(parent) {
    hide_.setSingleShot(true);
    connect(&hide_, &QTimer::timeout, this, [this] {
        // The timer can also be started while the player is closed, for instance by tracksClosed,
        // and must then leave the overlay alone.
        if (shown_) setOverlay(false);
    });
}

void LivePlayerViewModel::followBuffer(Playback* playback) {
    if (!playback) return;
    // How far behind the live edge, from whichever player is current (a step may swap it).
    auto follow = [this, playback] {
        // Cuts the previous player off first; otherwise two players would write the same lag. On
        // the first run the connection is still empty and nothing happens.
        disconnect(buffer_);
        MpvPlayer* player = playback->player();
        buffer_ = connect(player, &MpvPlayer::bufferChanged, this, [this, player] { setBehindLive(player->behindLive()); });
        setBehindLive(player->behindLive());
    };
    // The signal announces only later swaps, so the current player is taken up by hand.
    follow();
    connect(playback, &Playback::playerChanged, this, follow);
}

void LivePlayerViewModel::setBehindLive(double seconds) {
    if (seconds == behindLive_) return;
    behindLive_ = seconds;
    Q_EMIT behindChanged();
}

QString LivePlayerViewModel::behindLabel(double seconds) {
    // Rounded before it is split, so 59.6 becomes 60 and reads "−01:00", never 60 in the seconds
    // place.
    const qint64 s = qint64(seconds + 0.5);
    const QString mmss = QStringLiteral("%1:%2").arg((s / 60) % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QChar(0x2212) + (s >= 3600 ? QString::number(s / 3600) + u':' + mmss : mmss);
}

QString LivePlayerViewModel::badgeText() const {
    return behind() ? behindLabel(behindLive_) : QStringLiteral("CANLI");
}

void LivePlayerViewModel::togglePause() {
    if (player_.togglePause) player_.togglePause();
    // Stays set when playback resumes, because the picture is still behind; only returnToLive
    // clears it.
    moved_ = true;
    setOverlay(true);
    scheduleHide();
    // behind() also depends on moved_, and setBehindLive stays silent when the lag is unchanged,
    // so the badge has to be told here.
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
    // Cleared at once, so the badge reads live without waiting for the player to report a smaller
    // lag.
    moved_ = false;
    Q_EMIT behindChanged();
}

void LivePlayerViewModel::attach(CatalogIndex* index, Player player) {
    index_ = index;
    player_ = std::move(player);
}

void LivePlayerViewModel::setHideMs(int ms) {
    // A timer already running keeps its old period; the new one applies from the next
    // scheduleHide.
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
    // With the tracks sheet open no timer starts, whoever asks; tracksClosed starts it again.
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
    // self comes first, since the other members cannot be read once the object is gone. shown_
    // alone would not do: after a close and a reopening during the wait it is true again, but the
    // generation has moved on. Several steps within one opening share a generation, so each of
    // them counts.
    if (!self || !channel || !shown_ || generation != generation_) co_return;
    if (index_) index_->rememberChannel(*channel);
    setOverlay(true);
    scheduleHide();
}

bool LivePlayerViewModel::keyPressed(int key, bool autoRepeat) {
    switch (KeyMap::action(KeyMap::LivePlayer, key, autoRepeat)) {
    case KeyMap::Close:
        Q_EMIT closeRequested();
        return true;
    case KeyMap::ZapPrevious:
        step(-1);
        return true;
    case KeyMap::ZapNext:
        step(+1);
        return true;
    case KeyMap::Confirm:
        // After a playback error the confirm key retries instead of switching the overlay.
        if (player_.hasError && player_.hasError()) {
            if (player_.retry) player_.retry();
        } else {
            toggle();
        }
        return true;
    case KeyMap::Tracks:
        Q_EMIT tracksRequested();
        return true;
    case KeyMap::PlayPause:
        togglePause();
        return true;
    case KeyMap::SeekBack:
        seekBy(-kSeekStep);
        return true;
    case KeyMap::SeekForward:
        seekBy(kSeekStep);
        return true;
    case KeyMap::Reveal:
        reveal();
        return true;
    default:
        return false;
    }
}

void LivePlayerViewModel::reveal() {
    setOverlay(true);
    scheduleHide();
}

void LivePlayerViewModel::dragEnded() {
    const qreal d = drag_;
    // Reset before the step so that the next drag starts from zero. A sum of -75 goes to the next
    // channel and +75 to the previous one; exactly 60 either way is still too short.
    drag_ = 0;
    if (qAbs(d) <= kSwipe) return;
    step(d < 0 ? +1 : -1);
}

} // namespace velmor::ui
