// SPDX-License-Identifier: GPL-3.0-or-later
#include "episode.h"

namespace velmor {

// Pads with zeros but never cuts: season 1, episode 123 gives S01B123.
QString Episode::code() const {
    return QStringLiteral("S%1B%2")
        .arg(season, 2, 10, QLatin1Char('0'))
        .arg(episodeNum, 2, 10, QLatin1Char('0'));
}

} // namespace velmor
