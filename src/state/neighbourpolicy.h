// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "enums.h"

#include <QtGlobal>
#include <optional>

namespace velmor {

// Whether the channels before and after the one playing may be made ready ahead, each in a hidden
// player of its own (two connections beside the one in use). A panel account says how many
// connections it allows; an M3U list does not, so there the user's preference decides.
struct NeighbourPolicy {
    // Connections the ready neighbours take.
    static constexpr qint64 kNeighbours = 2;

    struct Input {
        SourceType source = SourceType::m3u;
        // From the panel's account answer (read before this device plays: its own stream is not
        // counted in activeConnections).
        std::optional<qint64> maxConnections;
        std::optional<qint64> activeConnections;
        // "Hızlı kanal değiştirme".
        bool fastZap = false;
        // The live tab is the tab on screen (its preview or its full-screen player).
        bool pageShown = false;
        bool windowMinimised = false;
    };

    static bool allows(const Input& input);
};

} // namespace velmor
