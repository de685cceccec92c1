// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

namespace velmor {

// How a channel's provider plays what was on earlier.
enum class CatchupKind : unsigned char { none, standard, append, shift, flussonic, xc };

// What a list or panel says about a channel's guide and archive, as handed to the channel's
// constructor (the channel keeps its own copy of the bytes).
struct ChannelGuide {
    // The guide's channel id: the list's tvg-id, the panel's epg_channel_id.
    QByteArrayView epgId;
    // The address template of the archive (catchup-source), as the list wrote it.
    QByteArrayView catchupSource;
    CatchupKind catchup = CatchupKind::none;
    // How many days back the archive reaches.
    int catchupDays = 0;
};

// The kind named by a list's catchup / catchup-type value ("default", "append", "shift",
// "flussonic" or "fs", "xc"); none for anything else. Letter case does not count.
CatchupKind catchupKindNamed(QByteArrayView name);

} // namespace velmor
