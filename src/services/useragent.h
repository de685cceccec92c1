// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace velmor {

// Sent with media requests and the connection test.
inline QByteArray userAgent() {
    return QByteArrayLiteral("Velmor/" VELMOR_VERSION);
}

} // namespace velmor
