/*
 * Sets up the application window and then switches it between full screen and normal. The mode is
 * not stored: it is read from the window's visibility, so a change made by the desktop counts like
 * one made here. The object is a singleton shared by C++ and QML, and initDesktop has to give it a
 * window before the switches do anything. Actions to run before closing are kept under numbers,
 * and the close guard gets them through a callback that reads the current set.
 */
#include "apporientation.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

namespace velmor::ui {

AppOrientation::AppOrientation(QObject* parent)
    : QObject(parent) {}

AppOrientation* AppOrientation::instance() {
    static AppOrientation* self = new AppOrientation(qApp);
    return self;
}

AppOrientation* AppOrientation::create(QQmlEngine*, QJSEngine*) {
    AppOrientation* self = instance();
    QQmlEngine::setObjectOwnership(self, QQmlEngine::CppOwnership);
    return self;
}

void AppOrientation::initDesktop(QQuickWindow* window) {
    if (!window || window_ == window) return;
    window_ = window;
    // Left first, because a full-screen or maximized window has its size set by the desktop and
    // the resize below would not hold.
    if (window->visibility() == QWindow::FullScreen || window->visibility() == QWindow::Maximized)
        window->showNormal();
    window->resize(kStartSize);
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The position is the top left corner, so half the size is taken off the centre. In a free
        // area of 1920 by 1080 at the origin the centre is (959, 539); a start size of 1200 by 800
        // would give (359, 139).
        window->setPosition(area.center() - QPoint(kStartSize.width() / 2, kStartSize.height() / 2));
    }
    window->setMinimumSize(kMinimumSize);
    window->setTitle(QStringLiteral("Velmor"));
    window->show();
    window->requestActivate();
    // Connected after show(), so the visibility changes made during set-up are not reported.
    connect(window, &QWindow::visibilityChanged, this, &AppOrientation::fullScreenChanged);

    guard_ = new CloseGuard(
        window, [this] { return beforeClose_.values(); }, limitMs_, this);
    connect(guard_, &CloseGuard::closed, this, &AppOrientation::closed);
}

void AppOrientation::fullscreen() {
    if (window_ && window_->visibility() != QWindow::FullScreen) window_->showFullScreen();
}

void AppOrientation::normal() {
    if (window_ && window_->visibility() == QWindow::FullScreen) window_->showNormal();
}

bool AppOrientation::fullScreen() const {
    return window_ && window_->visibility() == QWindow::FullScreen;
}

int AppOrientation::addBeforeClose(CloseGuard::Action action) {
    // Numbers only count up and are not given out twice, so removing with an old number cannot
    // take away a later action.
    const int id = nextId_++;
    beforeClose_.insert(id, std::move(action));
    return id;
}

void AppOrientation::removeBeforeClose(int id) {
    beforeClose_.remove(id);
}

} // namespace velmor::ui
