// SPDX-License-Identifier: GPL-3.0-or-later
#include "heldkeys.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace velmor::ui {

// Counts auto-repeated Up and Down presses and hands them on as one advance() per frame.
// setTarget() leads to watch(), which puts the event filter and the frame connection on the
// target's window; eventFilter() then adds to pending_ and flush() empties it.
HeldKeys::HeldKeys(QObject* parent)
    : QObject(parent) {}

HeldKeys::~HeldKeys() {
    watch(nullptr);
}

int HeldKeys::rowsFor(int key) {
    switch (key) {
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Down:
        return 1;
    default:
        return 0;
    }
}

void HeldKeys::setTarget(QQuickItem* target) {
    if (target == target_) return;
    disconnect(windowChange_);
    target_ = target;
    if (target)
        windowChange_ = connect(target, &QQuickItem::windowChanged, this, [this](QQuickWindow* w) { watch(w); });
    watch(target ? target->window() : nullptr);
    Q_EMIT targetChanged();
}

void HeldKeys::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (!on) pending_ = 0;
    Q_EMIT enabledChanged();
}

void HeldKeys::watch(QQuickWindow* window) {
    if (window == window_) return;
    if (window_) window_->removeEventFilter(this);
    disconnect(frame_);
    // Steps counted in the old window are dropped, so they cannot move the view after a window
    // change.
    pending_ = 0;
    window_ = window;
    if (!window) return;
    window->installEventFilter(this);
    // Before the frame's polish: the move is laid out and drawn in this very frame.
    frame_ = connect(window, &QQuickWindow::afterAnimating, this, &HeldKeys::flush);
}

void HeldKeys::flush() {
    if (pending_ == 0) return;
    // Zeroed before the signal goes out, so a slot that leads back here finds nothing to send
    // twice. Three Down repeats give advance(3).
    Q_EMIT advance(std::exchange(pending_, 0));
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !enabled_ || !target_ || watched != window_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int rows = rowsFor(key->key());
    if (rows == 0) return false;
    if (type == QEvent::KeyRelease) {
        // The last release of a held key (the window system's repeats come as release and press
        // pairs marked auto-repeat).
        if (!key->isAutoRepeat()) flush();
        return false;
    }
    if (!key->isAutoRepeat()) {
        // Earlier repeats are delivered before the view handles this new press itself.
        flush();
        return false;
    }
    QQuickItem* focus = window_->activeFocusItem();
    if (!focus || (focus != target_ && !target_->isAncestorOf(focus)) || !target_->isVisible()) return false;
    pending_ += rows;
    // Asks for a frame; an idle window might draw none and leave the count waiting.
    window_->update();
    return true;
}

} // namespace velmor::ui
