// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "enginehost.h"
#include "mainwindow.h"
#include "project.h"

#include <memory>
#include <string>
#include <vector>

namespace velmor::win32 {

// A new engine for the project, handed the application's arguments (UTF-8, without the program
// path); frame is the window that hosts it and carries out the application's window requests.
// Null when this build has no engine.
std::unique_ptr<EngineHost> makeEngine(const Project& project, const std::vector<std::string>& arguments,
                                       MainWindow& frame);
// After the message loop: ends what the engine left running (its application object last).
void finishEngine();

} // namespace velmor::win32
