// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine start both launchers share (velmor on Linux, Velmor.exe on Windows), in its order:
//   prepareGraphics(); make the QGuiApplication; prepareProcess();
//   loadApplication(engine, programDir, launchArguments(...));
// then the event loop. Only the window's hosting and the process set-up around it differ.
#include <QString>
#include <QStringList>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace velmor::launcher {

// Exit codes of the launchers.
inline constexpr int exitOk = 0;
inline constexpr int exitNoWindow = 1; // the application or its window could not be made
// Written to standard error before exitNoWindow.
inline constexpr char noWindowMessage[] = "Failed to create view controller.";

// Before the application object: the video item draws with OpenGL, settled before any window.
void prepareGraphics();
// Right after the application object: libmpv needs a C numeric locale; the application's name.
void prepareProcess();

// The folder holding the QML module Velmor (its plugin library is the application): the installed
// place relative to the program (LIBDIR/velmor/qml seen from BINDIR) when it holds the module,
// else "data" beside the program (the build tree, Windows).
QString moduleDir(const QString& programDir);
// The application's arguments: the program's, without the program path.
QStringList launchArguments(QStringList programArguments);

// Creates the module's root VelmorApp with its arguments. The root is a window, hidden until the
// application shows it. Null when the module, its root or the window cannot be made (the reasons
// written to standard error).
std::unique_ptr<QQuickWindow> loadApplication(QQmlEngine& engine, const QString& programDir,
                                              const QStringList& arguments);

} // namespace velmor::launcher
