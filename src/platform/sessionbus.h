// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <optional>

namespace velmor::platform {

// The desktop's session bus, only when one is there to be had: no address in the environment and
// no socket in the runtime folder means no bus, and nothing is tried (libdbus would otherwise try
// to start one of its own). GUI thread only.
struct SessionBus {
    // The address the session bus would be reached at, or empty.
    static QString address();
    // The connected session bus, or nothing.
    static std::optional<QDBusConnection> connect();
};

} // namespace velmor::platform
