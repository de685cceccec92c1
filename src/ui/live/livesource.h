// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "liveviewmodel.h"

namespace velmor {
class Playback;
}

namespace velmor::ui {

// Where the live screens find the catalog index and the live player: the application's state
// once it exists, otherwise what a tool or test that shows the screens alone has set here.
// GUI thread only.
struct LiveSource {
    static CatalogIndex* index();
    static LiveViewModel::Player player();
    // The live player object itself (the video, the tracks), or null.
    static Playback* playback();
    static void setFallback(CatalogIndex* index, LiveViewModel::Player player, Playback* playback = nullptr);
    // The screen's view of a Playback.
    static LiveViewModel::Player playerFor(Playback* playback);
};

} // namespace velmor::ui
