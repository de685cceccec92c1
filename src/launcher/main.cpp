// velmor: creates the engine, loads the application module Velmor from the data folder beside the
// program and runs the event loop until the window is gone.
//   exit 0 after a normal close; 1 when the engine or its window cannot be made.
#include "enginestart.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <cstdio>

using namespace velmor::launcher;

int main(int argc, char** argv) {
    prepareGraphics();
    QGuiApplication app(argc, argv);
    prepareProcess();

    QQmlEngine engine;
    QObject::connect(&engine, &QQmlEngine::quit, &app, &QCoreApplication::quit);
    std::unique_ptr<QQuickWindow> window = loadApplication(engine, QGuiApplication::applicationDirPath(),
                                                           launchArguments(QGuiApplication::arguments()));
    if (!window) {
        std::fprintf(stderr, "%s\n", noWindowMessage);
        return exitNoWindow;
    }
    const int code = app.exec();
    window.reset();
    return code;
}
