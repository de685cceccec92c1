// SPDX-License-Identifier: GPL-3.0-or-later
#include "vodwiring.h"

#include "app.h"
#include "vodfeed.h"

namespace velmor::ui {

WiredVodPlayerSession::WiredVodPlayerSession(QObject* parent)
    : VodPlayerSession(VodFeed::create(nullptr, nullptr), parent) {
    setLivePlayback(App::instance()->playbackHooks());
    setOrientation(AppOrientation::instance());
}

} // namespace velmor::ui
