// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine.h"

namespace velmor::win32 {

// A build without Qt (the cross build on Linux) has the whole launcher but nothing to host: the
// window is made and the start fails the way a missing engine does.
std::unique_ptr<EngineHost> makeEngine(const Project&, const std::vector<std::string>&, MainWindow&) {
    return nullptr;
}

void finishEngine() {}

} // namespace velmor::win32
