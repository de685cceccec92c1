// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app.h"

#ifdef VELMOR_HAVE_STATE
#include "vodstate.h"
#endif

namespace velmor::ui {

// The application's movie and series state, or null (none in tools that show a screen alone).
inline VodState* appVodState() {
#ifdef VELMOR_HAVE_STATE
    return qobject_cast<VodState*>(App::instance()->vodState());
#else
    return nullptr;
#endif
}

} // namespace velmor::ui
