// SPDX-License-Identifier: GPL-3.0-or-later
#include "session.h"

#include "playlisttext.h"

#include <QGuiApplication>
#include <QQmlEngine>

#include "appstate.h"
#include "errors.h"

namespace velmor::ui {

Session::Session(QObject* parent)
    : QObject(parent) {}

Session* Session::instance() {
    // The parent is the application object, so the first call has to come after the
    // QGuiApplication is made.
    static Session* self = new Session(qApp);
    return self;
}

Session* Session::create(QQmlEngine*, QJSEngine*) {
    Session* self = instance();
    // Keeps the QML engine from deleting an object that C++ code also uses.
    QQmlEngine::setObjectOwnership(self, QQmlEngine::CppOwnership);
    return self;
}

namespace {
// Null before attach(), after the state object has gone, or when the object is of another type.
// The getters below then fall back to neutral values, so QML can bind to them at any time.
AppState* stateOf(const QPointer<QObject>& object) {
    return qobject_cast<AppState*>(object.data());
}
// Returns a copy, not a pointer into the list: the coroutines below keep it across a wait, during
// which the state's list may change. Empty for a null state or an unknown id.
std::optional<PlaylistSource> byId(const AppState* state, qint64 id) {
    if (!state) return std::nullopt;
    for (const PlaylistSource& p : state->playlists())
        if (p.id == id) return p;
    return std::nullopt;
}
} // namespace

void Session::attach(QObject* appState) {
    state_ = appState;
    if (AppState* state = stateOf(state_)) {
        connect(state, &AppState::changed, this, &Session::refresh);
        connect(state, &AppState::warning, this, &Session::notice);
    }
    // Reads what the state already holds, since a change signalled before the connection was made
    // would otherwise be missed.
    refresh();
}

void Session::refresh() {
    const AppState* state = stateOf(state_);
    if (!state) return;
    // The rows are filled before changed() goes out, so a screen reacting to it finds them up to
    // date. With no active playlist none is marked, which is not the same as an id of 0.
    rows_.setPlaylists(state->playlists(),
                       state->active() ? std::optional<qint64>(state->active()->id) : std::nullopt);
    Q_EMIT changed();
}

StartPhase::Value Session::phase() const {
    const AppState* state = stateOf(state_);
    // The number is carried over from one enum to the other, so both must list the phases in the
    // same order. The static_assert in modes.h compares the first and last values; a phase added
    // between them has to go to the same place in both.
    return StartPhase::Value(state ? int(state->phase()) : int(Phase::booting));
}
QString Session::error() const {
    const AppState* state = stateOf(state_);
    return state ? state->errorText() : QString();
}
bool Session::offline() const {
    const AppState* state = stateOf(state_);
    return state && state->offline();
}
QString Session::deviceCode() const {
    const AppState* state = stateOf(state_);
    return state ? state->deviceCodeText() : QString();
}
QString Session::deviceKey() const {
    const AppState* state = stateOf(state_);
    return state ? state->deviceKeyText() : QString();
}
QString Session::activationLink() const {
    const AppState* state = stateOf(state_);
    return state ? state->activationLink() : PlaylistText::activationLink(QString());
}
QString Session::activeName() const {
    const AppState* state = stateOf(state_);
    return state && state->active() ? state->active()->name : QString();
}
qint64 Session::activeId() const {
    const AppState* state = stateOf(state_);
    // 0 stands for no active playlist.
    return state && state->active() ? state->active()->id : 0;
}

void Session::retry() {
    if (AppState* state = stateOf(state_)) state->retry();
}

void Session::selectPlaylist(qint64 id) {
    // The task is not kept: the coroutine runs at once up to its first wait and finishes later by
    // itself. QML hears of the outcome through the signals only.
    select(id);
}

void Session::deletePlaylist(qint64 id) {
    remove(id);
}

void Session::checkRemotePlaylists() {
    checkRemote();
}

QCoro::Task<> Session::select(qint64 id) {
    QPointer<AppState> state = stateOf(state_);
    const auto source = byId(state, id);
    // An unknown id ends without a signal. This also covers a missing state, for which byId
    // returns nothing, so state needs no check of its own before it is used.
    if (!source) co_return;
    auto task = state->selectPlaylist(*source);
    co_await task;
    // Reached only when the wait ends normally; if it throws, selected() is not sent.
    Q_EMIT selected(id);
}

QCoro::Task<> Session::remove(qint64 id) {
    QPointer<AppState> state = stateOf(state_);
    const auto source = byId(state, id);
    if (!source) co_return;
    // Stays empty on success, and then no signal is sent from here. A failure is put into words
    // inside the handler, while the exception still exists, and sent after it.
    std::optional<QString> failure;
    try {
        auto task = state->deletePlaylist(*source);
        co_await task;
    } catch (const std::exception& error) {
        failure = friendlyError(error, QStringLiteral("Playlist silinemedi"));
    }
    if (failure) Q_EMIT deleteFailed(*failure);
}

QCoro::Task<> Session::checkRemote() {
    QPointer<AppState> state = stateOf(state_);
    // An exception from the check has no handler here; it ends in the task that
    // checkRemotePlaylists() drops, and no signal tells of it.
    if (!state) co_return;
    auto task = state->checkRemotePlaylists();
    co_await task;
}

} // namespace velmor::ui
