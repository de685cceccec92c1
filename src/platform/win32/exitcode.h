// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmor::win32 {

// The launcher's process exit codes.
enum ExitCode : int {
    exitOk = 0,       // the window was closed
    exitNoWindow = 1, // the window, the engine or its view could not be created
};

} // namespace velmor::win32
