// SPDX-License-Identifier: GPL-3.0-or-later
// A GUI program (as Velmor.exe is) that sets up its console and reports, in its exit code, what it
// got: 10 + the outcome (0 parent, 1 created, 2 none), or 1 when the streams do not match it.

#include "console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>

using namespace velmor::win32;

namespace {
DWORD streamType(FILE* stream) {
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    return handle == intptr_t(INVALID_HANDLE_VALUE) ? FILE_TYPE_UNKNOWN : GetFileType(HANDLE(handle));
}
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const ConsoleOutcome outcome = attachConsole();
    HANDLE conout = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    const bool console = conout != INVALID_HANDLE_VALUE;
    if (console) CloseHandle(conout);
    const DWORD out = streamType(stdout);
    const DWORD err = streamType(stderr);
    bool consistent = false;
    switch (outcome) {
    case ConsoleOutcome::parent:
        // Given a pipe: the pipe stays; given nothing: the console.
        consistent = console && (out == FILE_TYPE_PIPE || out == FILE_TYPE_CHAR) &&
                     (err == FILE_TYPE_PIPE || err == FILE_TYPE_CHAR);
        break;
    case ConsoleOutcome::created:
        // Wine's C runtime cannot reopen a stream that started without a descriptor (a GUI
        // program's), so only the console itself is checked here; Windows' reopens them.
        consistent = console;
        break;
    case ConsoleOutcome::none:
        consistent = !console;
        break;
    }
    std::fprintf(stderr,
                 "console child: outcome %d, console %d, window %p, stdout type %lu, stderr type %lu\n",
                 int(outcome), int(console), static_cast<void*>(GetConsoleWindow()), out, err);
    std::fflush(stderr);
    return consistent ? 10 + int(outcome) : 1;
}
