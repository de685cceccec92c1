// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-shot: shows one QML snippet of the Velmor module in a window of a given size and saves a
// screenshot, so every screen can be looked at without driving the whole application there.
//   velmor-shot --size 1280x800 --out shot.png [--wait MS] [--tab N] 'PlaylistsScreen { firstRun: true }'
// --tab N presses Tab N times before the capture (to look at focus rings).
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({QStringLiteral("size"), QStringLiteral("window size"), QStringLiteral("WxH"),
                    QStringLiteral("1280x800")});
    args.addOption({QStringLiteral("out"), QStringLiteral("PNG file"), QStringLiteral("FILE")});
    args.addOption({QStringLiteral("wait"), QStringLiteral("ms before the capture"), QStringLiteral("MS"),
                    QStringLiteral("600")});
    args.addOption(
        {QStringLiteral("tab"), QStringLiteral("Tab presses"), QStringLiteral("N"), QStringLiteral("0")});
    args.addPositionalArgument(QStringLiteral("qml"), QStringLiteral("the item to show"));
    args.process(app);
    const QStringList size = args.value(QStringLiteral("size")).split(u'x');
    if (args.positionalArguments().isEmpty() || size.size() != 2 ||
        args.value(QStringLiteral("out")).isEmpty()) {
        args.showHelp(2);
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(VELMOR_QML_DIR));
    QQmlComponent component(&engine);
    const QByteArray text =
        "import QtQuick\nimport Velmor\nWindow {\n visible: true\n color: Theme.background\n"
        " width: " +
        size[0].toUtf8() + "\n height: " + size[1].toUtf8() +
        "\n Loader { anchors.fill: parent; focus: true; sourceComponent: Component { " +
        args.positionalArguments().first().toUtf8() + " } }\n ToastView {}\n}\n";
    component.setData(text, QUrl::fromLocalFile(QStringLiteral("/shot.qml")));
    QObject* object = component.create();
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
        for (const QQmlError& e : component.errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return 1;
    }
    window->requestActivate();
    const int tabs = args.value(QStringLiteral("tab")).toInt();
    QTimer::singleShot(200, window, [window, tabs] {
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
    });
    QTimer::singleShot(args.value(QStringLiteral("wait")).toInt(), window, [&] {
        const QImage image = window->grabWindow();
        const bool ok = image.save(args.value(QStringLiteral("out")));
        std::printf("%s %dx%d\n", ok ? "saved" : "not saved", image.width(), image.height());
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
