// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace velmor::win32 {

// Where the launcher finds the application: the folder "data" next to the program holds the QML
// module Velmor (its plugin library is the application), as beside the Linux program.
struct Project {
    std::filesystem::path programDir;
    std::filesystem::path dataDir;

    static Project besideProgram();
};

} // namespace velmor::win32
