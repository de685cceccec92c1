/*
 * Gives C++ and QML the same process-wide object and, in a build without VELMOR_HAVE_STATE,
 * answers its queries with empty or zero values and leaves refresh, selection and deletion without
 * effect.
 */
#include "session.h"

#include <QGuiApplication>
#include <QQmlEngine>

#ifdef VELMOR_HAVE_STATE
#include "appstate.h"
#endif

namespace velmor::ui {

Session::Session(QObject* parent)
    : QObject(parent) {}

Session* Session::instance() {
    // Created on first use as a child of the application object, which must exist by then and
    // deletes it.
    static Session* self = new Session(qApp);
    return self;
}

Session* Session::create(QQmlEngine*, QJSEngine*) {
    Session* self = instance();
    // Without this the engine could take ownership and delete the object that instance() keeps
    // returning.
    QQmlEngine::setObjectOwnership(self, QQmlEngine::CppOwnership);
    return self;
}

#ifndef VELMOR_HAVE_STATE
// Without the state objects the application stays on its splash.
int Session::phase() const {
    return 0;
}
QString Session::error() const {
    return {};
}
bool Session::offline() const {
    return false;
}
QString Session::deviceCode() const {
    return {};
}
QString Session::deviceKey() const {
    return {};
}
QString Session::activeName() const {
    return {};
}
qint64 Session::activeId() const {
    return 0;
}
void Session::attach(QObject* appState) {
    state_ = appState;
}
void Session::refresh() {}
void Session::retry() {}
void Session::selectPlaylist(qint64) {}
void Session::deletePlaylist(qint64) {}
void Session::checkRemotePlaylists() {}
QCoro::Task<> Session::select(qint64) {
    // Makes this a coroutine that completes at once, so callers can still await it.
    co_return;
}
QCoro::Task<> Session::remove(qint64) {
    co_return;
}
QCoro::Task<> Session::checkRemote() {
    co_return;
}
#endif

} // namespace velmor::ui
