// SPDX-License-Identifier: GPL-3.0-or-later
// The console for diagnostic output, seen from a GUI program started three ways: from a process
// with a console, from one without (as from the desktop), and so under a debugger.
// Argument: the path of console_child.exe.

#include "check.h"

#include <windows.h>

#include <string>

using velmor::test::context;

namespace {

std::wstring childPath;

enum class Start { fromConsole, detached, underDebugger };

// Runs the child and gives its exit code.
DWORD run(Start how) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    DWORD flags = 0;
    if (how != Start::fromConsole) flags |= DETACHED_PROCESS;
    if (how == Start::underDebugger) flags |= DEBUG_ONLY_THIS_PROCESS;
    std::wstring commandLine = L"\"" + childPath + L"\"";
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(childPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        nullptr, &startup, &process)) {
        velmor::test::fail(__FILE__, __LINE__, "cannot start " + std::to_string(GetLastError()));
        return DWORD(-1);
    }
    if (how == Start::underDebugger) {
        // A debugger of the simplest kind: let every event pass until the child is gone.
        for (;;) {
            DEBUG_EVENT event{};
            if (!WaitForDebugEvent(&event, 60000)) break;
            const bool gone = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
            if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile)
                CloseHandle(event.u.LoadDll.hFile);
            if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && event.u.CreateProcessInfo.hFile)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            const DWORD status =
                event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
                        event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT
                    ? DBG_EXCEPTION_NOT_HANDLED
                    : DBG_CONTINUE;
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
            if (gone) break;
        }
    }
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = DWORD(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return code;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return velmor::test::skip("usage: tst_win32_console PATH-OF-console_child.exe");
    const std::string narrow = argv[1];
    childPath.assign(narrow.begin(), narrow.end()); // the build folder's path is ASCII

    // From a prompt: this program holds a console, the child attaches to it.
    FreeConsole();
    CHECK(AllocConsole());
    context = "started from a console";
    CHECK_EQ(run(Start::fromConsole), DWORD(10));
    // From the desktop: no console anywhere; without a debugger none is made, with one the child
    // gets a console of its own.
    CHECK(FreeConsole());
    context = "started without a console";
    CHECK_EQ(run(Start::detached), DWORD(12));
    context = "started without a console, under a debugger";
    CHECK_EQ(run(Start::underDebugger), DWORD(11));
    context.clear();
    return velmor::test::finish("tst_win32_console");
}
