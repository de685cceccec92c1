// SPDX-License-Identifier: GPL-3.0-or-later
#include "screensaverinhibitor.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace velmor::platform {

namespace {
// Turns the wish set by setHeld() into a hold on the session bus. apply() compares the wish with
// what is in place and either asks for a hold or releases it. Both ways of asking go through
// ask(), whose answer arrives later from the event loop and, on success, ends in granted(). A
// portal hold is kept in handle_, a ScreenSaver hold in cookie_, and release() uses whichever is
// set to undo it.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString saverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString saverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
// The portal's flag for "the session must not become idle".
constexpr uint portalIdleFlag = 8;
} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(std::optional<QDBusConnection> bus, QObject* parent)
    : QObject(parent)
    , bus_(std::move(bus)) {
    // A bus that is not connected is dropped, so the later steps need to test only bus_.
    if (bus_ && !bus_->isConnected()) bus_.reset();
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    // Cleared first, so that a slot run by the signal in release() already sees held() as false.
    wanted_ = false;
    release();
}

void ScreenSaverInhibitor::setHeld(bool held) {
    if (held == wanted_) return;
    wanted_ = held;
    apply();
}

// While a call is under way only wanted_ changes, and granted() checks it once a hold is given.
// On, off, on before the answer thus keeps the one hold; on, off releases it on arrival.
void ScreenSaverInhibitor::apply() {
    if (!bus_ || asking_) return; // an answer under way comes back to apply()
    if (wanted_ && !inhibiting()) {
        if (portalFailed_)
            askScreenSaver();
        else
            askPortal();
    } else if (!wanted_ && inhibiting()) {
        release();
    }
}

void ScreenSaverInhibitor::ask(const QDBusMessage& call, std::function<void(const QDBusPendingCall&)> then) {
    asking_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, then = std::move(then)] {
        watcher->deleteLater();
        // Must come before then(), which may start the next call itself and set the flag again.
        asking_ = false;
        then(*watcher);
    });
}

void ScreenSaverInhibitor::askPortal() {
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath,
                                                       QStringLiteral("org.freedesktop.portal.Inhibit"),
                                                       QStringLiteral("Inhibit"));
    call << QString() << portalIdleFlag << QVariantMap{{QStringLiteral("reason"), reason}};
    ask(call, [this](const QDBusPendingCall& answer) {
        QDBusPendingReply<QDBusObjectPath> reply = answer;
        if (reply.isError()) {
            // Stays set for the life of the object: later holds go straight to ScreenSaver. If the
            // wish was withdrawn in the meantime, nothing more is asked now.
            portalFailed_ = true;
            if (wanted_) askScreenSaver();
            return;
        }
        handle_ = reply.value().path();
        route_ = Route::portal;
        granted();
    });
}

void ScreenSaverInhibitor::askScreenSaver() {
    QDBusMessage call = QDBusMessage::createMethodCall(saverService, saverPath, saverService,
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("Velmor") << reason;
    ask(call, [this](const QDBusPendingCall& answer) {
        QDBusPendingReply<uint> reply = answer;
        if (reply.isError()) {
            // Nobody to ask on this desktop: later holds stay quiet too.
            bus_.reset();
            route_ = Route::none;
            return;
        }
        cookie_ = reply.value();
        route_ = Route::screenSaver;
        granted();
    });
}

// The signal comes before the check, so a hold that is no longer wanted is reported twice, once as
// placed and once as gone.
void ScreenSaverInhibitor::granted() {
    Q_EMIT inhibitingChanged();
    if (!wanted_) release();
}

void ScreenSaverInhibitor::release() {
    if (!bus_ || !inhibiting()) return;
    QDBusMessage call;
    if (!handle_.isEmpty()) {
        // Emptying handle_ while using it as the object path makes inhibiting() false before the
        // signal below goes out.
        call = QDBusMessage::createMethodCall(portalService, std::exchange(handle_, QString()),
                                              QStringLiteral("org.freedesktop.portal.Request"),
                                              QStringLiteral("Close"));
    } else {
        call = QDBusMessage::createMethodCall(saverService, saverPath, saverService,
                                              QStringLiteral("UnInhibit"));
        call << *std::exchange(cookie_, std::nullopt);
    }
    // Nobody waits for the answer: the hold is gone from our side either way.
    call.setAutoStartService(false);
    bus_->send(call);
    Q_EMIT inhibitingChanged();
}

} // namespace velmor::platform
