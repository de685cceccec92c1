#pragma once

#include "enginehost.h"
#include "project.h"

#include <memory>
#include <string>
#include <vector>

namespace velmor::win32 {

// A new engine for the project, handed the application's arguments (UTF-8, without the program
// path); null when this build has no engine.
std::unique_ptr<EngineHost> makeEngine(const Project& project, const std::vector<std::string>& arguments);

} // namespace velmor::win32
