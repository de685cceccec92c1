// SPDX-License-Identifier: GPL-3.0-or-later
#include "console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace velmor::win32 {

namespace {
// Points stream at the console; when that fails, the stream becomes a copy of standard output.
// The system's standard handle follows, for whoever writes through it instead of the C runtime.
void redirect(FILE* stream, DWORD standardHandle) {
    // freopen, not freopen_s: the latter reports success without reopening on older C runtimes.
    if (!std::freopen("CONOUT$", "w", stream)) _dup2(_fileno(stdout), _fileno(stream));
    setvbuf(stream, nullptr, _IONBF, 0);
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    if (handle != intptr_t(INVALID_HANDLE_VALUE)) SetStdHandle(standardHandle, HANDLE(handle));
}

// A GUI program started from a prompt has no standard streams: those it lacks go to the prompt's
// console, those it was given (a pipe, a file) stay as they are.
bool missing(FILE* stream) {
    return _fileno(stream) < 0 || _get_osfhandle(_fileno(stream)) == intptr_t(INVALID_HANDLE_VALUE);
}
} // namespace

ConsoleOutcome attachConsole() {
    // Refused because the process has a console already (wine hands its GUI programs the parent's):
    // that is the parent's console too.
    if (AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED) {
        if (missing(stdout)) redirect(stdout, STD_OUTPUT_HANDLE);
        if (missing(stderr)) redirect(stderr, STD_ERROR_HANDLE);
        std::ios::sync_with_stdio();
        return ConsoleOutcome::parent;
    }
    if (!IsDebuggerPresent() || !AllocConsole()) return ConsoleOutcome::none;
    redirect(stdout, STD_OUTPUT_HANDLE);
    redirect(stderr, STD_ERROR_HANDLE);
    std::ios::sync_with_stdio();
    return ConsoleOutcome::created;
}

} // namespace velmor::win32
