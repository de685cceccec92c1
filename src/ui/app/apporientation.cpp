// SPDX-License-Identifier: GPL-3.0-or-later
#include "apporientation.h"

#include "windowservice.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

namespace velmor::ui {

// Sets up the one main window, switches it in and out of full screen and keeps the clean-up
// actions for its close. initDesktop() comes first: it stores the window and, when there is one,
// the platform service, and the mode methods then take their route by whether service_ is set.
// Both routes end in a CloseGuard, whose closed() is passed on.
AppOrientation::AppOrientation(QObject* parent)
    : QObject(parent) {}

AppOrientation* AppOrientation::instance() {
    static AppOrientation* self = new AppOrientation(qApp);
    return self;
}

AppOrientation* AppOrientation::create(QQmlEngine*, QJSEngine*) {
    AppOrientation* self = instance();
    // Without this the QML engine would own the object it gets from create() and delete it with
    // itself.
    QQmlEngine::setObjectOwnership(self, QQmlEngine::CppOwnership);
    return self;
}

void AppOrientation::initDesktop(QQuickWindow* window) {
    if (!window || window_ == window) return;
    window_ = window;
    if (platform::WindowService* service = platform::windowService()) {
        initHosted(service, window);
        return;
    }
    if (window->visibility() == QWindow::FullScreen || window->visibility() == QWindow::Maximized)
        window->showNormal();
    window->resize(kStartSize);
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // An area of 1920x1040 at the origin has its centre at (959, 519); less (640, 400) the
        // window starts at (319, 119).
        window->setPosition(area.center() - QPoint(kStartSize.width() / 2, kStartSize.height() / 2));
    }
    window->setMinimumSize(kMinimumSize);
    window->setTitle(QStringLiteral("Velmor"));
    window->show();
    window->requestActivate();
    connect(window, &QWindow::visibilityChanged, this, &AppOrientation::fullScreenChanged);

    // The list is read when the close comes, so actions added later still count; limitMs_ is
    // copied now, so a changed limit has to be set before.
    guard_ = new CloseGuard(
        window, [this] { return beforeClose_.values(); }, limitMs_, this);
    connect(guard_, &CloseGuard::closed, this, &AppOrientation::closed);
}

void AppOrientation::initHosted(platform::WindowService* service, QQuickWindow* window) {
    service_ = service;
    service->attach(window);
    service->restore();
    service->resize(kStartSize);
    service->centre();
    service->setMinimumSize(kMinimumSize);
    service->setTitle(QStringLiteral("Velmor"));
    service->show();
    guard_ = new CloseGuard(
        service, [this] { return beforeClose_.values(); }, limitMs_, this);
    connect(guard_, &CloseGuard::closed, this, &AppOrientation::closed);
}

void AppOrientation::fullscreen() {
    if (service_) {
        if (!service_->isFullScreen()) {
            service_->setFullScreen(true);
            // No visibilityChanged is connected on the hosted route, so the signal is sent by
            // hand, and only on a real change.
            Q_EMIT fullScreenChanged();
        }
        return;
    }
    if (window_ && window_->visibility() != QWindow::FullScreen) window_->showFullScreen();
}

void AppOrientation::normal() {
    if (service_) {
        if (service_->isFullScreen()) {
            service_->setFullScreen(false);
            Q_EMIT fullScreenChanged();
        }
        return;
    }
    // A maximized window is left alone, since showNormal() would shrink it.
    if (window_ && window_->visibility() == QWindow::FullScreen) window_->showNormal();
}

bool AppOrientation::fullScreen() const {
    if (service_) return service_->isFullScreen();
    return window_ && window_->visibility() == QWindow::FullScreen;
}

int AppOrientation::addBeforeClose(CloseGuard::Action action) {
    // Ids only count up, so the map hands the actions over in the order they were added.
    const int id = nextId_++;
    beforeClose_.insert(id, std::move(action));
    return id;
}

void AppOrientation::removeBeforeClose(int id) {
    beforeClose_.remove(id);
}

} // namespace velmor::ui
