// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QWindow;

namespace velmor::platform {
class WindowService;
}

namespace velmor::ui {

// Catches the user's close requests on the main window: the window hides, every clean-up action
// runs (all at once, each given a limit), and only then is the window destroyed. A second request
// while closing is ignored. GUI thread only.
class CloseGuard : public QObject {
    Q_OBJECT
public:
    // One clean-up step; it calls done() when it has finished (late or never is tolerated).
    using Action = std::function<void(std::function<void()> done)>;
    using ActionList = std::function<QList<Action>()>;

    CloseGuard(QWindow* window, ActionList actions, int limitMs, QObject* parent = nullptr);
    // For a window hosted by the platform: the service routes close requests here and hides and
    // destroys the window. It outlives the guard.
    CloseGuard(platform::WindowService* service, ActionList actions, int limitMs, QObject* parent = nullptr);

    bool closing() const { return closing_; }
    // What a close request does; also called by the event filter.
    void onWindowClose();

Q_SIGNALS:
    // The window has been destroyed after the clean-up.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish();

    QPointer<QWindow> window_;
    platform::WindowService* service_ = nullptr;
    ActionList actions_;
    int limitMs_;
    bool closing_ = false;
    bool finished_ = false;
};

} // namespace velmor::ui
