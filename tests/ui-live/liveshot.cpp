// velmor-live-shot: the live screen alone in a window, over a generated catalog, saved as a PNG.
//   velmor-live-shot --size 1280x800 --out live.png [--channels 400] [--play c3] [--search TRT]
//                    [--select 2] [--wait MS] [--qml 'LiveScreen { active: true }']
// Without a player every "play" only marks the channel as current, so the screen's states can be
// looked at without media.
#include "catalogindex.h"
#include "livecorpus.h"
#include "livesource.h"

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

using namespace velmor;

// Fills a catalog index, publishes it as the live screen's source, builds a window from QML text
// and lets two timers type the search and take the picture. Exits with 0 when the image was saved,
// 1 when the QML or the saving failed and 2 for bad arguments.
int main(int argc, char** argv) {
    // Qt Quick takes the graphics API only before the first window is created.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    const auto opt = [&](const char* name, const char* value, const char* fallback = "") {
        args.addOption({QString::fromLatin1(name), QString::fromLatin1(name), QString::fromLatin1(value),
                        QString::fromLatin1(fallback)});
    };
    opt("size", "WxH", "1280x800");
    opt("out", "FILE");
    opt("channels", "N", "400");
    opt("play", "ID");
    opt("search", "TEXT");
    opt("select", "CATEGORY");
    opt("fav", "IDS");
    opt("wait", "MS", "700");
    opt("qml", "QML", "LiveScreen { active: true }");
    args.process(app);
    // "1280x800" gives the parts "1280" and "800". showHelp() ends the process, so both parts
    // exist where the QML text is put together.
    const QStringList size = args.value(QStringLiteral("size")).split(u'x');
    if (size.size() != 2 || args.value(QStringLiteral("out")).isEmpty()) args.showHelp(2);

    CatalogIndex index;
    index.setCatalog(test::liveCorpus(args.value(QStringLiteral("channels")).toInt()),
                     CatalogIndex::Selection::all);
    // An empty option gives no turn of the loop, and ids that the catalog does not have are
    // skipped.
    for (const QString& id : args.value(QStringLiteral("fav")).split(u',', Qt::SkipEmptyParts))
        if (auto ch = index.channelById(id)) index.toggleFavorite(*ch);
    // Both player callbacks hold this variable by reference. It lives until main returns, so it
    // stays valid while the event loop runs.
    QString current = args.value(QStringLiteral("play"));
    ui::LiveViewModel::Player player;
    player.currentId = [&current] { return current; };
    player.play = [&current](Ptr<Channel> ch, CatalogIndex::Channels) { current = ch->id(); };
    // Set before the QML is created, so the screen finds its source when it starts. The index is
    // declared before the engine and therefore outlives it.
    ui::LiveSource::setFallback(&index, player);
    if (!args.value(QStringLiteral("select")).isEmpty())
        index.selectCategory(args.value(QStringLiteral("select")));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(VELMOR_QML_DIR));
    QQmlComponent component(&engine);
    const QByteArray text =
        "import QtQuick\nimport Velmor\nWindow {\n visible: true\n color: Theme.background\n"
        " width: " +
        size[0].toUtf8() + "\n height: " + size[1].toUtf8() +
        "\n Loader { id: screen; anchors.fill: parent; focus: true; sourceComponent: Component { " +
        args.value(QStringLiteral("qml")).toUtf8() + " } }\n ToastView {}\n}\n";
    component.setData(text, QUrl::fromLocalFile(QStringLiteral("/liveshot.qml")));
    auto* window = qobject_cast<QQuickWindow*>(component.create());
    if (!window) {
        for (const QQmlError& e : component.errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return 1;
    }
    window->requestActivate();
    const QString search = args.value(QStringLiteral("search"));
    // The delay lets the window appear and become active before keys are sent. With the default
    // wait of 700 ms the search has 500 ms to show its result; a wait below 200 captures before
    // any typing.
    QTimer::singleShot(200, window, [window, search] {
        if (search.isEmpty()) return;
        // Focus the search field the way a user does: Tab from the screen's start.
        auto* field = window->contentItem()->findChild<QQuickItem*>(QStringLiteral("liveSearch"));
        if (field) field->forceActiveFocus();
        for (QChar c : search)
            QTest::keyClick(window, c.toLatin1());
    });
    // Capturing by reference is fine because main stays in exec() until this callback calls
    // exit().
    QTimer::singleShot(args.value(QStringLiteral("wait")).toInt(), window, [&] {
        const QImage image = window->grabWindow();
        const bool ok = image.save(args.value(QStringLiteral("out")));
        std::printf("%s %dx%d\n", ok ? "saved" : "not saved", image.width(), image.height());
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
