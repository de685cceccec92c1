// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace velmor {

// What the connection test of the selected playlist found.
struct ConnectionResult {
    bool ok = false;
    std::optional<qint64> latencyMs; // from sending the request to the answer
    std::optional<QString> message;  // why it failed, for the user
    bool operator==(const ConnectionResult&) const = default;
};

} // namespace velmor
