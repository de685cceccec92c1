// velmor: creates the engine, loads the application module Velmor from the data folder beside the
// program and runs the event loop until the window is gone.
//   exit 0 after a normal close; 1 when the engine or its window cannot be made.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <clocale>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    // The video item draws with OpenGL: this must be settled before any window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // libmpv refuses to start with a locale whose decimal separator is not a dot.
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setApplicationName(QStringLiteral("Velmor"));

    QStringList arguments = QGuiApplication::arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();

    QQmlEngine engine;
    engine.addImportPath(QGuiApplication::applicationDirPath() + QStringLiteral("/data"));
    QObject::connect(&engine, &QQmlEngine::quit, &app, &QCoreApplication::quit);

    QQmlComponent root(&engine);
    root.setData("import Velmor\nVelmorApp {}\n",
                 QUrl::fromLocalFile(QGuiApplication::applicationDirPath() + QStringLiteral("/main.qml")));
    std::unique_ptr<QObject> window(
        root.isReady() ? root.createWithInitialProperties({{QStringLiteral("launchArguments"), arguments}})
                       : nullptr);
    if (!window) {
        for (const QQmlError& error : root.errors())
            std::fprintf(stderr, "velmor: %s\n", qPrintable(error.toString()));
        std::fputs("Failed to create view controller.\n", stderr);
        return 1;
    }
    if (!qobject_cast<QQuickWindow*>(window.get())) {
        std::fputs("velmor: the application's root is not a window\n", stderr);
        return 1;
    }
    const int code = app.exec();
    window.reset();
    return code;
}
