// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window as a platform service: where the application's root window is hosted by a
// native frame of the launcher (Windows), the launcher registers this service and the application
// asks it instead of its own window. Without one, the application acts on its window directly.
// Header only: the launcher and the application meet here without linking each other.

#include <QCoreApplication>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariant>
#include <functional>

class QWindow;

namespace velmor::platform {

// GUI thread only. Sizes are in logical pixels; every request is carried out before it returns.
class WindowService {
public:
    virtual ~WindowService() = default;

    // The application's root window, to be hosted; called once, before every other request.
    virtual void attach(QWindow* root) = 0;
    // Leaves full screen, maximised and minimised states.
    virtual void restore() = 0;
    virtual void resize(QSize size) = 0;
    virtual void centre() = 0;
    virtual void setMinimumSize(QSize size) = 0;
    virtual void setTitle(const QString& title) = 0;
    // Shows the window and gives it the keyboard focus.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isFullScreen() const = 0;
    virtual void setFullScreen(bool on) = 0;
    // From now on the user's close requests call onCloseRequest and leave the window open.
    virtual void preventClose(std::function<void()> onCloseRequest) = 0;
    // Destroys the window; the program ends.
    virtual void destroy() = 0;
};

inline constexpr char windowServiceProperty[] = "velmorWindowService";

} // namespace velmor::platform

#define VELMOR_WINDOW_SERVICE_IID "org.velmor.WindowService/1"
Q_DECLARE_INTERFACE(velmor::platform::WindowService, VELMOR_WINDOW_SERVICE_IID)

namespace velmor::platform {

// The launcher's registration: service is a QObject implementing WindowService (Q_INTERFACES),
// alive until the application has ended. Before the application's root is created.
inline void registerWindowService(QObject* service) {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(windowServiceProperty, QVariant::fromValue(service));
}

// The registered service, or null when the application's window is its own.
inline WindowService* windowService() {
    QCoreApplication* app = QCoreApplication::instance();
    return app ? qobject_cast<WindowService*>(app->property(windowServiceProperty).value<QObject*>())
               : nullptr;
}

} // namespace velmor::platform
