// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <optional>

class QDBusMessage;
class QDBusPendingCall;

namespace velmor::platform {

// Keeps the screen saver and the screen's idle dimming away while held: through the desktop
// portal's Inhibit when a portal answers, else through org.freedesktop.ScreenSaver. Without either
// (or without a bus) holding does nothing. Only one hold is on the bus at a time; a release that
// comes while the desktop still answers the hold releases it as soon as the answer is in.
// GUI thread only.
class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
public:
    // The reason the desktop may show to the user.
    static inline const QString reason = QStringLiteral("Video oynatılıyor");
    enum class Route { none, portal, screenSaver };

    // bus: nothing means no bus (the inhibitor then only remembers what was asked).
    explicit ScreenSaverInhibitor(std::optional<QDBusConnection> bus, QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    void setHeld(bool held);
    bool held() const { return wanted_; }
    // A hold is in place on the bus right now.
    bool inhibiting() const { return cookie_.has_value() || !handle_.isEmpty(); }
    // The way that worked last (none before the first hold or when nothing answered).
    Route route() const { return route_; }

Q_SIGNALS:
    void inhibitingChanged();

private:
    void apply();
    // One call under way at a time; then runs with its answer.
    void ask(const QDBusMessage& call, std::function<void(const QDBusPendingCall&)> then);
    void askPortal();
    void askScreenSaver();
    void granted();
    void release();

    std::optional<QDBusConnection> bus_;
    bool wanted_ = false;
    bool asking_ = false;
    bool portalFailed_ = false;
    Route route_ = Route::none;
    std::optional<uint> cookie_;
    QString handle_;
};

} // namespace velmor::platform
