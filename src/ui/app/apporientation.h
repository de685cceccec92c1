// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "closeguard.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSize>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;
class QJSEngine;
class QQmlEngine;

namespace velmor::platform {
class WindowService;
}

namespace velmor::ui {

// The main window's display mode and its close: size and place at start, full screen for the
// players and back, and the clean-up actions that run before the window goes. GUI thread only.
class AppOrientation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isTv READ isTv CONSTANT)
    Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY fullScreenChanged)
public:
    static constexpr QSize kStartSize{1280, 800};
    static constexpr QSize kMinimumSize{900, 600};
    static constexpr int kCloseActionLimitMs = 1500;

    static AppOrientation* instance();
    static AppOrientation* create(QQmlEngine*, QJSEngine*);

    // No television build exists: the desktop has no remote-only behaviour.
    void detect() { isTv_ = false; }
    bool isTv() const { return isTv_; }

    // Sizes, centres, titles and shows the window, then routes its close requests to a CloseGuard.
    // Where the launcher registered a window service (its native frame hosts the window), every
    // request goes to the service instead of the window.
    void initDesktop(QQuickWindow* window);
    QQuickWindow* window() const { return window_; }
    CloseGuard* closeGuard() const { return guard_; }

    Q_INVOKABLE void fullscreen();
    // Leaves full screen, and asks nothing of the window when it is not in full screen.
    Q_INVOKABLE void normal();
    bool fullScreen() const;

    // Clean-up before the window closes; the id removes it again when its owner cleans up itself.
    int addBeforeClose(CloseGuard::Action action);
    void removeBeforeClose(int id);
    int beforeCloseCount() const { return int(beforeClose_.size()); }

    // For tests: a shorter limit than 1.5 s per action.
    void setCloseActionLimit(int ms) { limitMs_ = ms; }

Q_SIGNALS:
    void fullScreenChanged();
    // The window has been destroyed after its clean-up: the program ends.
    void closed();

private:
    explicit AppOrientation(QObject* parent = nullptr);

    bool isTv_ = false;
    void initHosted(platform::WindowService* service, QQuickWindow* window);

    QPointer<QQuickWindow> window_;
    platform::WindowService* service_ = nullptr;
    QPointer<CloseGuard> guard_;
    QMap<int, CloseGuard::Action> beforeClose_;
    int nextId_ = 1;
    int limitMs_ = kCloseActionLimitMs;
};

} // namespace velmor::ui
