// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmor {

// The program does not link libmpv: its client functions open it on their first call
// (mpvlibrary.cpp). This opens it ahead on a thread of its own, so that the first player does not
// wait for it on the UI thread. Any thread may call it; only the first call does anything.
void preloadMpv();

} // namespace velmor
