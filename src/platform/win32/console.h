// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmor::win32 {

enum class ConsoleOutcome {
    parent,  // attached to the console of the process that started us
    created, // a debugger is attached: a console of our own, standard output and error sent to it
    none,    // no console (started from the desktop without a debugger)
};

// Gives the process a console for its diagnostic output; call before anything writes to it.
ConsoleOutcome attachConsole();

} // namespace velmor::win32
