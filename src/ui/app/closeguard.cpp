// SPDX-License-Identifier: GPL-3.0-or-later
#include "closeguard.h"

#include "windowservice.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace velmor::ui {

// Turns a close request into a hide, a round of clean-up actions and then the destruction of the
// window. The request comes through the event filter or the service's callback, whichever the
// constructor set up, and both lead to onWindowClose(). closing_ lets one round start, and
// finished_ lets it end once.
CloseGuard::CloseGuard(QWindow* window, ActionList actions, int limitMs, QObject* parent)
    : QObject(parent)
    , window_(window)
    , actions_(std::move(actions))
    , limitMs_(limitMs) {
    if (window) window->installEventFilter(this);
}

CloseGuard::CloseGuard(platform::WindowService* service, ActionList actions, int limitMs, QObject* parent)
    : QObject(parent)
    , service_(service)
    , actions_(std::move(actions))
    , limitMs_(limitMs) {
    if (service)
        service->preventClose([self = QPointer<CloseGuard>(this)] {
            // The service outlives the guard, so a request may arrive when the guard is gone.
            if (self) self->onWindowClose();
        });
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close && !finished_) {
        // Also swallows repeated requests during clean-up, which would otherwise close the window
        // early.
        event->ignore();
        onWindowClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CloseGuard::onWindowClose() {
    if (closing_) return;
    closing_ = true;
    if (service_)
        service_->hide();
    else if (window_)
        window_->hide();

    const QList<Action> actions = actions_ ? actions_() : QList<Action>{};
    if (actions.isEmpty()) {
        // Deferred to the event loop, so the window is not destroyed inside its own close event.
        QTimer::singleShot(0, this, &CloseGuard::finish);
        return;
    }
    // Each action settles once: by its own done() or by its time limit, whichever comes first.
    auto pending = std::make_shared<int>(int(actions.size()));
    QPointer<CloseGuard> self(this);
    for (const Action& action : actions) {
        auto settled = std::make_shared<bool>(false);
        auto settle = [self, pending, settled] {
            if (*settled) return;
            *settled = true;
            // The count starts at the full number, so with two actions a done() called at once
            // leaves 1 and finish() waits for the other.
            if (--*pending == 0 && self) self->finish();
        };
        QTimer::singleShot(limitMs_, this, settle);
        try {
            action(settle);
        } catch (...) {
            settle();
        }
    }
}

void CloseGuard::finish() {
    if (finished_) return;
    // Set before the destruction, so that a close event from here on passes the filter.
    finished_ = true;
    if (service_)
        service_->destroy();
    else if (window_)
        window_->destroy();
    Q_EMIT closed();
}

} // namespace velmor::ui
