// SPDX-License-Identifier: GPL-3.0-or-later
// Velmor.exe: prepares the process, creates the main window around the engine's view and runs the
// message loop until the window is destroyed.
#include "comapartment.h"
#include "commandline.h"
#include "console.h"
#include "engine.h"
#include "exitcode.h"
#include "mainwindow.h"
#include "project.h"

#include <windows.h>

using namespace velmor::win32;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    attachConsole();
    const ComApartment com;
    const Project project = Project::besideProgram();
    const std::vector<std::string> arguments = commandLineArguments(GetCommandLineW());

    MainWindow window(instance, [&] { return makeEngine(project, arguments, window); });
    if (!window.create()) {
        finishEngine();
        return exitNoWindow;
    }
    window.setQuitOnClose(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    finishEngine();
    return exitOk;
}
