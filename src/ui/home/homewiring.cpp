// SPDX-License-Identifier: GPL-3.0-or-later
#include "homewiring.h"

#include "app.h"
#include "appvodstate.h"

namespace velmor::ui {

// Binds the home view model to the application's singleton state; the player is fetched on each
// call.
WiredHomeViewModel::WiredHomeViewModel(QObject* parent)
    : HomeViewModel(App::instance()->appState(), appVodState(), parent) {
    setLivePlayback([] { return App::instance()->playback(); });
}

} // namespace velmor::ui
