// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmor {

// Build-time configuration: the backend's base address (CMake cache variable VELMOR_API_BASE_URL).
class AppConfig {
public:
    // Scheme and host, without a trailing slash.
    static QString baseUrl();
    // A build made without a real server address carries a base URL ending in ".test".
    static bool misconfigured();
    static bool misconfigured(const QString& baseUrl);
    // The page where playlists are added for this device from elsewhere.
    static QString activationLink(const QString& deviceCode);
};

} // namespace velmor
