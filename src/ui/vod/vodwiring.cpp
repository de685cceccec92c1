// SPDX-License-Identifier: GPL-3.0-or-later
#include "vodwiring.h"

#include "app.h"
#include "vodfeed.h"

namespace velmor::ui {

WiredVodDetailViewModel::WiredVodDetailViewModel(QObject* parent)
    : VodDetailViewModel(parent) {
    // create() uses neither engine argument, so null is enough to get the shared feed.
    setFeed(VodFeed::create(nullptr, nullptr));
}

WiredContinueRowModel::WiredContinueRowModel(QObject* parent)
    : ContinueRowModel(VodFeed::create(nullptr, nullptr), parent) {}

WiredVodPlayerSession::WiredVodPlayerSession(QObject* parent)
    : VodPlayerSession(VodFeed::create(nullptr, nullptr), parent) {
    // Dereferences App::instance(), so the App has to exist before a session is made.
    setLivePlayback(App::instance()->playbackHooks());
    setOrientation(AppOrientation::instance());
}

} // namespace velmor::ui
