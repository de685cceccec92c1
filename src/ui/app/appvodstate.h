// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app.h"

#include "vodstate.h"

namespace velmor::ui {

// The application's movie and series state, or null (none in tools that show a screen alone).
inline VodState* appVodState() {
    return qobject_cast<VodState*>(App::instance()->vodState());
}

} // namespace velmor::ui
