// SPDX-License-Identifier: GPL-3.0-or-later
#include "enginestart.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QUrl>
#include <clocale>
#include <cstdio>

namespace velmor::launcher {

void prepareGraphics() {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

void prepareProcess() {
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setApplicationName(QStringLiteral("Velmor"));
    // Desktops match the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("tv.velmor.Velmor"));
}

QString moduleDir(const QString& programDir) {
#ifdef VELMOR_QML_RELDIR
    // Installed, the module lies below the prefix, found from the program's own place so that a
    // moved tree or a package works alike.
    const QString installed = QDir::cleanPath(programDir + u'/' + QStringLiteral(VELMOR_QML_RELDIR));
    if (QFileInfo::exists(installed + QStringLiteral("/Velmor/qmldir"))) return installed;
#endif
    return programDir + QStringLiteral("/data");
}

QStringList launchArguments(QStringList programArguments) {
    // removeFirst needs a non-empty list.
    if (!programArguments.isEmpty()) programArguments.removeFirst();
    return programArguments;
}

std::unique_ptr<QQuickWindow> loadApplication(QQmlEngine& engine, const QString& programDir,
                                              const QStringList& arguments) {
    engine.addImportPath(moduleDir(programDir));
    QQmlComponent root(&engine);
    // The root comes from the module by name: the launcher ships no QML of its own.
    root.setData("import Velmor\nVelmorApp {}\n",
                 QUrl::fromLocalFile(programDir + QStringLiteral("/main.qml")));
    // The arguments are set while the root is being created, so its bindings see them from the
    // start. Until the cast below succeeds, this pointer owns the object and deletes it on an
    // early return.
    std::unique_ptr<QObject> made(
        root.isReady() ? root.createWithInitialProperties({{QStringLiteral("launchArguments"), arguments}})
                       : nullptr);
    if (!made) {
        for (const QQmlError& error : root.errors())
            std::fprintf(stderr, "velmor: %s\n", qPrintable(error.toString()));
        return nullptr;
    }
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    if (!window) {
        std::fputs("velmor: the application's root is not a window\n", stderr);
        return nullptr;
    }
    // Ownership passes to the window pointer; without the release both would delete the same
    // object.
    made.release();
    return std::unique_ptr<QQuickWindow>(window);
}

} // namespace velmor::launcher
