// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmor {

enum class SourceType { m3u, xtream };
enum class VodKind { movies, series };
enum class Phase { booting, needsPlaylist, ready, fatal };

} // namespace velmor
