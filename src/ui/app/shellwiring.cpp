// SPDX-License-Identifier: GPL-3.0-or-later
#include "shellwiring.h"

#include "app.h"

namespace velmor::ui {

WiredHomeShellViewModel::WiredHomeShellViewModel(QObject* parent)
    : HomeShellViewModel(parent) {
    // The hooks are fetched once, here; a different set returned by App later does not reach this
    // object.
    setPlaybackHooks(App::instance()->playbackHooks());
}

} // namespace velmor::ui
