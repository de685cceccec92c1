// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmor {

// file: an M3U list on this computer, kept on this device only (never sent to the backend).
enum class SourceType { m3u, xtream, file };
enum class VodKind { movies, series };
enum class Phase { booting, needsPlaylist, ready, fatal };

} // namespace velmor
