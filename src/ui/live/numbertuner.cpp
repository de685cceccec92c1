// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbertuner.h"

#include "catalogindex.h"
#include "playback.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace velmor::ui {

// Two single-shot timers drive the tuner: commit_ ends a number after a pause in typing, message_
// takes the "missing" text away. Each start() begins the full interval again, so "1" and a "2" one
// second later tune 2.5 s after the "1".
NumberTuner::NumberTuner(QObject* parent)
    : QObject(parent) {
    commit_.setSingleShot(true);
    commit_.setInterval(kCommitMs);
    connect(&commit_, &QTimer::timeout, this, &NumberTuner::commit);
    message_.setSingleShot(true);
    message_.setInterval(kMissingMs);
    connect(&message_, &QTimer::timeout, this, [this] { setMissing(QString()); });
}

void NumberTuner::followPlayback(Playback* playback) {
    if (!playback) return;
    // The raw pointer in the lambda is fine because the connection ends when playback, its sender,
    // is destroyed.
    connect(playback, &Playback::changed, this, [this, playback] { channelShown(playback->currentId()); });
    channelShown(playback->currentId());
}

void NumberTuner::attach(Channels channels) {
    channels_ = std::move(channels);
}

// Decides from its arguments alone and changes no state. Qt's digit keys are consecutive, so Key_7
// - Key_0 gives 7.
NumberTuner::Key NumberTuner::keyAction(int key, bool autoRepeat, bool typing, int* digit) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        if (autoRepeat) return Key::none; // a held digit is typed once
        if (digit) *digit = key - Qt::Key_0;
        return Key::digit;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        // With no number being typed, Enter is left to the focused control.
        return typing && !autoRepeat ? Key::commit : Key::none;
    case Qt::Key_Backspace:
        if (typing) return Key::erase;
        // Held down, Backspace keeps erasing digits but stops once the number is empty; otherwise
        // the repeats would go on to switch between two channels.
        return autoRepeat ? Key::none : Key::erase;
    case Qt::Key_Escape:
    case Qt::Key_Back:
        return typing ? Key::cancel : Key::none;
    default:
        return Key::none;
    }
}

bool NumberTuner::keyPressed(int key, bool autoRepeat) {
    int d = 0;
    switch (keyAction(key, autoRepeat, typing(), &d)) {
    case Key::none:
        return false;
    case Key::digit:
        digit(d);
        return true;
    case Key::commit:
        // The key counts as handled even when no channel has the number, so the control below does
        // not act on it as well.
        commit();
        return true;
    case Key::erase:
        if (typing()) {
            // Erasing gives the remaining digits a fresh pause: "12_" becomes "1_" and waits the
            // full interval. With nothing left the timer must not run.
            digits_.chop(1);
            if (digits_.isEmpty())
                commit_.stop();
            else
                commit_.start();
            Q_EMIT textChanged();
            return true;
        }
        return returnToPrevious();
    case Key::cancel:
        cancel();
        return true;
    }
    return false;
}

void NumberTuner::watchKeys(QQuickItem* scope) {
    // A lambda slot cannot be named in disconnect, so every connection of this signal to this
    // object is dropped.
    if (scope_) disconnect(scope_, &QQuickItem::windowChanged, this, nullptr);
    scope_ = scope;
    // A screen made in the background gets its window later.
    const auto watch = [this](QQuickWindow* window) {
        // The filter leaves the old window before it joins the new one, so at most one window is
        // watched. A null window only removes it.
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window;
        if (window) window->installEventFilter(this);
    };
    if (scope) connect(scope, &QQuickItem::windowChanged, this, watch);
    // windowChanged reports later changes only, so a window the scope already has is taken here.
    watch(scope ? scope->window() : nullptr);
}

bool NumberTuner::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on the window and so sees a key before the focused item does. Returning
    // false lets the event go on; true from keyPressed ends it here.
    if (event->type() != QEvent::KeyPress || !scope_ || !scope_->isVisible()) return false;
    auto* window = qobject_cast<QQuickWindow*>(watched);
    QQuickItem* focus = window ? window->activeFocusItem() : nullptr;
    if (!focus || (focus != scope_ && !scope_->isAncestorOf(focus))) return false;
    // Digits and Backspace belong to a search field.
    if (focus->flags() & QQuickItem::ItemAcceptsInputMethod) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    return keyPressed(key->key(), key->isAutoRepeat());
}

void NumberTuner::digit(int d) {
    if (d < 0 || d > 9) return;
    // A leading zero counts for nothing ("007" is 7) but shows as typed.
    digits_ += QChar(u'0' + d);
    missingNumber_.clear();
    message_.stop();
    Q_EMIT textChanged();
    // Committing empties digits_, so it never grows beyond kMaxDigits.
    if (digits_.size() >= kMaxDigits)
        commit();
    else
        commit_.start();
}

bool NumberTuner::commit() {
    // Enter or the last digit can arrive before the timeout, which must not fire again for the
    // same number.
    commit_.stop();
    if (digits_.isEmpty()) return false;
    // The digits are taken out before the lookup, so typing() is already false when signals go
    // out. At most six digits cannot overflow toLongLong.
    const QString typed = std::exchange(digits_, QString());
    const qint64 number = typed.toLongLong();
    const Ptr<Channel> channel = channels_.byNumber ? channels_.byNumber(number) : Ptr<Channel>{};
    if (!channel) {
        setMissing(QString::number(number));
        return false;
    }
    Q_EMIT textChanged();
    return tune(channel);
}

void NumberTuner::cancel() {
    commit_.stop();
    message_.stop();
    if (digits_.isEmpty() && missingNumber_.isEmpty()) return;
    digits_.clear();
    missingNumber_.clear();
    Q_EMIT textChanged();
}

// previous_ is not changed here but by channelShown, once playback reports the new channel. From B
// with A before it, this goes to A, B becomes the previous one, and the next call goes back to B.
bool NumberTuner::returnToPrevious() {
    if (previous_.isEmpty() || !channels_.byId) return false;
    const Ptr<Channel> channel = channels_.byId(previous_);
    if (!channel) return false;
    return tune(channel);
}

bool NumberTuner::tune(const Ptr<Channel>& channel) {
    if (!channels_.tune) return false;
    // Tuning to the channel on screen changes nothing, not even "previous".
    if (channel->id() != shown_) channels_.tune(channel);
    Q_EMIT tuned(channel->id());
    return true;
}

void NumberTuner::channelShown(const QString& id) {
    // A stop (no channel) keeps what was watched before.
    if (id.isEmpty() || id == shown_) return;
    const QString before = std::exchange(shown_, id);
    if (before.isEmpty() || before == previous_) return;
    previous_ = before;
    Q_EMIT previousChanged();
}

QString NumberTuner::text() const {
    if (!digits_.isEmpty()) return typingText(digits_);
    if (!missingNumber_.isEmpty()) return missingText(missingNumber_);
    return {};
}

void NumberTuner::setMissing(const QString& number) {
    missingNumber_ = number;
    if (number.isEmpty())
        message_.stop();
    else
        message_.start();
    Q_EMIT textChanged();
}

} // namespace velmor::ui
