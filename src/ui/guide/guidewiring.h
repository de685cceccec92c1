// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "guideviewmodel.h"

namespace velmor {
class AppState;
class Playback;
} // namespace velmor

namespace velmor::ui {

// The guide screen's view of the application: the stored guide, the live tab's current category
// and the live player. The view model refreshes whenever the guide or the catalog index changes.
// GUI thread only.
// The live player is asked for only when something plays: it costs memory the guide alone needs not.
GuideViewModel* makeGuideViewModel(AppState* app, std::function<Playback*()> playback, QObject* parent);

} // namespace velmor::ui
