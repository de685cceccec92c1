#include "console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace velmor::win32 {

namespace {
// Points stream at the console; when that fails, the stream becomes a copy of standard output.
void redirect(FILE* stream) {
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0 || !reopened)
        _dup2(_fileno(stdout), _fileno(stream));
    setvbuf(stream, nullptr, _IONBF, 0);
}

// A GUI program started from a prompt has no standard streams: those it lacks go to the prompt's
// console, those it was given (a pipe, a file) stay as they are.
bool missing(FILE* stream) {
    return _fileno(stream) < 0 || _get_osfhandle(_fileno(stream)) == intptr_t(INVALID_HANDLE_VALUE);
}
} // namespace

ConsoleOutcome attachConsole() {
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (missing(stdout)) redirect(stdout);
        if (missing(stderr)) redirect(stderr);
        std::ios::sync_with_stdio();
        return ConsoleOutcome::parent;
    }
    if (!IsDebuggerPresent() || !AllocConsole()) return ConsoleOutcome::none;
    redirect(stdout);
    redirect(stderr);
    std::ios::sync_with_stdio();
    return ConsoleOutcome::created;
}

} // namespace velmor::win32
