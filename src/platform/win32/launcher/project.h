#pragma once

#include <filesystem>

namespace velmor::win32 {

// Where the launcher finds the application: the folder "data" next to the program, holding the
// QML module Velmor (its plugin library is the application) under "data/qml".
struct Project {
    std::filesystem::path dataDir;
    std::filesystem::path qmlDir;

    static Project besideProgram();
};

} // namespace velmor::win32
