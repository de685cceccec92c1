// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QString>

struct mpv_handle;

namespace velmor {

class MpvPlayer;

// libmpv's language list for a preference value: "tr", "en", else empty.
QString trackLanguages(const QString& value);

// Sets "alang", then "sid" and (unless subtitles are "off") "slang" on a player before it opens a
// file. A null handle (a player without libmpv) is left alone; a failing property ends the sequence
// quietly, keeping what was set.
QCoro::Task<void> applyTrackPrefs(mpv_handle* player, QString audioLang, QString subtitleLang);
// The same on a player's core (nothing once the player is disposed).
QCoro::Task<void> applyTrackPrefs(MpvPlayer* player, QString audioLang, QString subtitleLang);

} // namespace velmor
