// SPDX-License-Identifier: GPL-3.0-or-later
#include "vodplayerviewmodel.h"

#include "format.h"
#include "keymap.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcVod)

namespace velmor::ui {

VodPlayerViewModel::VodPlayerViewModel(QObject* parent)
    : QObject(parent) {
    countdownTimer_.setInterval(1000);
    connect(&countdownTimer_, &QTimer::timeout, this, &VodPlayerViewModel::tick);
    errorTimer_.setSingleShot(true);
    errorTimer_.setInterval(4000);
    // Runs once, a delay after the last reported error. A video width above 0 at that moment means
    // a picture arrived after all, so no panel is shown; open() sets the width back to 0, which
    // ties the test to the current item.
    connect(&errorTimer_, &QTimer::timeout, this, [this] {
        if (closed_ || videoWidth_ > 0) return;
        errorText_ =
            listExpired && listExpired()
                ? QStringLiteral("Video açılamadı: liste hesabının süresi dolmuş. Liste sağlayıcınla görüş.")
                : QStringLiteral("Video açılamadı");
        Q_EMIT errorChanged();
    });
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(4000);
    connect(&hideTimer_, &QTimer::timeout, this, [this] {
        // The timer is single shot. When it fires while paused or during a countdown the overlay
        // stays up, and only a later scheduleHide() gives it another chance to hide.
        if (!closed_ && playing_ && countdown_ < 0) setControls(false);
    });
    now = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

void VodPlayerViewModel::setTimings(int tickMs, int errorDelayMs, int hideMs) {
    countdownTimer_.setInterval(tickMs);
    errorTimer_.setInterval(errorDelayMs);
    hideTimer_.setInterval(hideMs);
}

// Only stores the list and the start; nothing opens until begin() passes firstStart_ to open().
void VodPlayerViewModel::setItems(QList<VodItemRequest> items, std::chrono::seconds start) {
    items_ = std::move(items);
    firstStart_ = start;
    index_ = 0;
    Q_EMIT itemChanged();
}

QString VodPlayerViewModel::title() const {
    return index_ < items_.size() ? items_[index_].title : QString();
}
QString VodPlayerViewModel::subtitle() const {
    return index_ < items_.size() ? items_[index_].subtitle.value_or(QString()) : QString();
}
QString VodPlayerViewModel::nextSubtitle() const {
    return hasNext() ? items_[index_ + 1].subtitle.value_or(QString()) : QString();
}
QString VodPlayerViewModel::countdownText() const {
    return countdown_ < 0
               ? QString()
               : QStringLiteral("Sonraki bölüm ") + QString::number(countdown_) + QStringLiteral(" sn");
}

// In milliseconds, while position_ and duration_ are in seconds: 61.5 s of a 120 s item gives
// 61500. A running drag wins over the playback position, so the thumb stays under the finger; with
// no known length the value is 0.
double VodPlayerViewModel::sliderValue() const {
    if (drag_) return *drag_;
    if (duration_ <= 0) return 0;
    return std::clamp(position_ * 1000, 0.0, duration_ * 1000);
}
QString VodPlayerViewModel::elapsedText() const {
    return formatClock(std::chrono::milliseconds(qint64(sliderValue())));
}
QString VodPlayerViewModel::remainingText() const {
    if (duration_ <= 0) return QStringLiteral("--:--");
    // Counts from the slider, not from position_, so the text follows a drag: a 100 s item dragged
    // to 40000 leaves 60 s.
    return QStringLiteral("-") +
           formatClock(std::chrono::milliseconds(qint64(duration_ * 1000 - sliderValue())));
}

void VodPlayerViewModel::begin() {
    open(firstStart_);
    scheduleHide();
}

void VodPlayerViewModel::open(std::chrono::seconds start) {
    if (items_.isEmpty()) return;
    position_ = 0;
    duration_ = 0;
    requestedStart_ = start;
    // A start of 0 needs no waiting. With any other start, saving stays blocked until onPosition()
    // sees the player near it, otherwise the first reports around 0 would overwrite the stored
    // point.
    startReached_ = start.count() == 0;
    // Counts the start as already saved, so the first periodic save comes only after the position
    // has moved away from it.
    lastSaved_ = start.count();
    errorTimer_.stop();
    videoWidth_ = 0;
    if (!errorText_.isEmpty()) {
        errorText_.clear();
        Q_EMIT errorChanged();
    }
    Q_EMIT timeChanged();
    Q_EMIT openRequested(items_[index_].url, double(start.count()));
}

void VodPlayerViewModel::onPosition(double seconds) {
    if (closed_) return;
    position_ = seconds;
    const qint64 whole = qint64(std::floor(seconds));
    // With a start of 600 and a slack of 3, second 597 already counts as reached. The test for
    // more than 0 matters for starts of 3 or less, where position 0 would otherwise pass.
    if (!startReached_ && whole >= requestedStart_.count() - kStartSlack && seconds > 0) startReached_ = true;
    if (!drag_) Q_EMIT timeChanged();
    // The distance is absolute, so a jump backwards is saved too. After a save at 600 the next one
    // comes at 610 or later, or at 590 or earlier.
    if (startReached_ && std::abs(whole - lastSaved_) > kSaveStep) saveNow(false);
}

void VodPlayerViewModel::onDuration(double seconds) {
    // A length of 0 stands for unknown throughout: the slider is disabled and the remaining time
    // shows dashes.
    duration_ = std::max(0.0, seconds);
    Q_EMIT timeChanged();
}

void VodPlayerViewModel::onPlaying(bool playing) {
    if (playing == playing_) return;
    playing_ = playing;
    Q_EMIT playingChanged();
}

void VodPlayerViewModel::onBuffering(bool buffering) {
    if (buffering == buffering_) return;
    buffering_ = buffering;
    Q_EMIT playingChanged();
}

void VodPlayerViewModel::saveNow(bool notify) {
    // Nothing is stored without a length of at least one second, before the requested start was
    // reached, or while the error panel shows, since position_ then does not describe real
    // viewing.
    if (duration_ < 1 || !startReached_ || !errorText_.isEmpty() || index_ >= items_.size() || !save) return;
    const VodItemRequest& item = items_[index_];
    lastSaved_ = qint64(std::floor(position_));
    ProgressEntry e;
    e.key = item.key;
    e.position = std::chrono::seconds(lastSaved_);
    e.duration = std::chrono::seconds(qint64(std::floor(duration_)));
    e.time = now();
    e.title = item.title;
    e.subtitle = item.subtitle;
    e.image = item.poster;
    e.seriesId = item.seriesId;
    save(e, notify);
}

void VodPlayerViewModel::onCompleted() {
    if (closed_) return;
    if (duration_ >= 1) {
        // Moves the position to the very end, since the last report may fall short of it, and
        // marks the start as reached so that saveNow() does not refuse the entry.
        position_ = duration_;
        startReached_ = true;
        saveNow(true);
    }
    if (hasNext()) {
        // Counting from 8, seven ticks bring it down to 1 and the eighth calls next(), so the wait
        // is eight tick intervals.
        countdown_ = kCountdownSeconds;
        setControls(true);
        countdownTimer_.start();
        Q_EMIT countdownChanged();
    } else {
        close();
    }
}

void VodPlayerViewModel::tick() {
    if (closed_) {
        countdownTimer_.stop();
        return;
    }
    if (countdown_ > 1) {
        --countdown_;
        Q_EMIT countdownChanged();
    } else {
        countdownTimer_.stop();
        next();
    }
}

void VodPlayerViewModel::next() {
    countdownTimer_.stop();
    if (!hasNext()) return;
    // Must come before ++index_ and open(): saveNow() reads the key from items_[index_], and
    // open() sets the position and length to 0.
    saveNow(false);
    countdown_ = -1;
    Q_EMIT countdownChanged();
    ++index_;
    Q_EMIT itemChanged();
    // Each following item resumes from its own stored entry; without a resumable one it starts at
    // 0. The start given to setItems() applies to the first item only.
    const auto entry = progressOf ? progressOf(items_[index_].key) : std::nullopt;
    open(entry && entry->resumable() ? entry->position : std::chrono::seconds(0));
    scheduleHide();
}

void VodPlayerViewModel::cancelCountdown() {
    // Leaves the finished item in place; it neither opens another one nor closes the player.
    countdownTimer_.stop();
    if (countdown_ < 0) return;
    countdown_ = -1;
    Q_EMIT countdownChanged();
}

void VodPlayerViewModel::onError(const QString& text) {
    qCDebug(lcVod) << "vod error:" << text;
    // Starting a running timer restarts it, so a series of errors shows the panel one full delay
    // after the last of them.
    if (!closed_) errorTimer_.start();
}

void VodPlayerViewModel::onVideoWidth(int width) {
    videoWidth_ = width;
    // A picture that arrives after the panel came up takes it down again.
    if (width > 0 && !errorText_.isEmpty()) {
        errorText_.clear();
        Q_EMIT errorChanged();
    }
}

void VodPlayerViewModel::retry() {
    // Before the requested start was reached the known position says nothing (a failed resume
    // stays at 0): reopen at the start that was asked for, so the stored point is not lost.
    const qint64 at = startReached_ ? qint64(std::floor(position_)) : requestedStart_.count();
    // open() also clears the panel and the known length, so saves wait until the player is back
    // near this point. A failure at 754.8 reopens at 754.
    open(std::chrono::seconds(at));
}

void VodPlayerViewModel::seekBy(double seconds) {
    // Stays within the item: 10 back from second 5 gives 0. The upper limit applies only once the
    // length is known. position_ itself changes only when the player reports the new place.
    double target = std::max(0.0, position_ + seconds);
    if (duration_ > 0) target = std::min(target, duration_);
    Q_EMIT seekRequested(target);
    scheduleHide();
}

void VodPlayerViewModel::startDrag() {
    hideTimer_.stop();
    // Seeds the drag with the value on show, so the thumb does not jump before the first move. The
    // overlay stays up until endDrag() restarts the hide timer.
    drag_ = sliderValue();
}
void VodPlayerViewModel::moveDrag(double ms) {
    drag_ = ms;
    Q_EMIT timeChanged();
}
void VodPlayerViewModel::endDrag(double ms) {
    // Cleared before timeChanged, so the slider and the clock texts read the playback position
    // again. The slider's milliseconds become seconds for the request.
    drag_.reset();
    Q_EMIT seekRequested(ms / 1000.0);
    Q_EMIT timeChanged();
    scheduleHide();
}

void VodPlayerViewModel::togglePlay() {
    Q_EMIT togglePlayRequested();
    setControls(true);
    scheduleHide();
}

void VodPlayerViewModel::tap() {
    setControls(!controls_);
    if (controls_) scheduleHide();
}

void VodPlayerViewModel::doubleTap(double x, double width) {
    // The exact middle counts as the right half: at width 800, x = 400 seeks forward.
    seekBy(x >= width / 2 ? 10 : -10);
}

void VodPlayerViewModel::showControls() {
    setControls(true);
    scheduleHide();
}

void VodPlayerViewModel::scheduleHide() {
    hideTimer_.start();
}

void VodPlayerViewModel::setControls(bool visible) {
    if (visible == controls_) return;
    controls_ = visible;
    Q_EMIT controlsChanged();
}

bool VodPlayerViewModel::key(int k, bool autoRepeat) {
    switch (KeyMap::action(KeyMap::MoviePlayer, k, autoRepeat)) {
    case KeyMap::SeekBack:
        seekBy(-10);
        return true;
    case KeyMap::SeekForward:
        seekBy(10);
        return true;
    case KeyMap::SkipBack:
        seekBy(-30);
        return true;
    case KeyMap::SkipForward:
        seekBy(30);
        return true;
    case KeyMap::Close:
        close();
        return true;
    case KeyMap::Confirm:
        // OK during the countdown plays the next episode now; play/pause only pauses.
        if (countdown_ >= 0)
            next();
        else if (!errorText_.isEmpty())
            retry();
        else
            togglePlay();
        return true;
    case KeyMap::PlayPause:
        // While the error panel shows, the key reopens the item instead of toggling playback.
        if (!errorText_.isEmpty())
            retry();
        else
            togglePlay();
        return true;
    case KeyMap::ShowControls:
        showControls();
        return true;
    default:
        return false;
    }
}

void VodPlayerViewModel::close() {
    if (closed_) return;
    // Saves while the item's state is still in place. closed_ is set before closeRequested goes
    // out, so a second close(), say from a late onCompleted(), returns at once and the request is
    // sent only once.
    saveNow(true);
    closed_ = true;
    countdownTimer_.stop();
    hideTimer_.stop();
    errorTimer_.stop();
    Q_EMIT closeRequested();
}

} // namespace velmor::ui
