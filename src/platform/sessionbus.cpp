// SPDX-License-Identifier: GPL-3.0-or-later
#include "sessionbus.h"

#include <QFileInfo>

namespace velmor::platform {

// Looks for a session bus before Qt is asked for one: the environment's address wins, then an
// existing socket named bus in XDG_RUNTIME_DIR. When both are missing, connect() returns nothing
// without calling sessionBus().
QString SessionBus::address() {
    const QString env = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!env.isEmpty()) return env;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return {};
    const QString socket = runtime + QStringLiteral("/bus");
    if (!QFileInfo(socket).exists()) return {};
    return QStringLiteral("unix:path=") + socket;
}

std::optional<QDBusConnection> SessionBus::connect() {
    if (address().isEmpty()) return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    return bus;
}

} // namespace velmor::platform
