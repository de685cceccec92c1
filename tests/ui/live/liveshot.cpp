// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-live-shot: the live screen alone in a window, over a generated catalog, saved as a PNG.
//   velmor-live-shot --size 1280x800 --out live.png [--channels 400] [--play c3] [--search TRT]
//                    [--select 2] [--wait MS] [--qml 'LiveScreen { active: true }'] [--media] [--full]
//                    [--click X,Y]
// --media plays real test streams from a loopback panel (channels c0-c2 and c4 play pictures,
// c3 never opens); --full opens the full-screen player on the played channel.
// Without a player every "play" only marks the channel as current, so the screen's states can be
// looked at without media.
#include "catalogindex.h"
#include "livecorpus.h"
#include "livesource.h"
#include "mpvvideoitem.h"
#include "playback.h"
#include "testmedia.h"
#include "testpanel.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <memory>

using namespace velmor;

static QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

int main(int argc, char** argv) {
    velmor::MpvVideoItem::useOpenGL();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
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
    args.addOption({QStringLiteral("media"), QStringLiteral("real streams")});
    opt("click", "X,Y"); // a left click there before the capture
    args.addOption({QStringLiteral("full"), QStringLiteral("full screen")});
    args.process(app);
    const QStringList size = args.value(QStringLiteral("size")).split(u'x');
    if (size.size() != 2 || args.value(QStringLiteral("out")).isEmpty()) args.showHelp(2);

    test::TestPanel panel;
    const bool media = args.isSet(QStringLiteral("media"));
    if (media) {
        const auto folder = test::TestMedia::folder();
        if (!folder) return 1;
        panel.serveMedia(*folder);
        panel.listen();
    }
    CatalogIndex index;
    auto corpus = test::liveCorpus(args.value(QStringLiteral("channels")).toInt());
    if (media) {
        // The first channels play the panel's test streams; the fourth never opens.
        auto withMedia = std::make_shared<ChannelCatalog>(*corpus);
        const qint64 streams[] = {101, 102, 103, 999, 102};
        for (int i = 0; i < 5; ++i) {
            const Channel& ch = *corpus->items[i];
            withMedia->items[i] = std::make_shared<const Channel>(
                ch.id(), ch.number(), ch.name(), ch.logo(), ch.categoryId(),
                QStringLiteral("%1/live/user/pass/%2.m3u8").arg(panel.baseUrl()).arg(streams[i]), streams[i]);
        }
        corpus = withMedia;
    }
    index.setCatalog(corpus, CatalogIndex::Selection::all);
    for (const QString& id : args.value(QStringLiteral("fav")).split(u',', Qt::SkipEmptyParts))
        if (auto ch = index.channelById(id)) index.toggleFavorite(*ch);
    QString current = args.value(QStringLiteral("play"));
    ui::LiveViewModel::Player player;
    player.currentId = [&current] { return current; };
    player.play = [&current](Ptr<Channel> ch, CatalogIndex::Channels) { current = ch->id(); };
    std::unique_ptr<Playback> playback;
    if (media) {
        playback = std::make_unique<Playback>(nullptr);
        ui::LiveSource::setFallback(&index, ui::LiveSource::playerFor(playback.get()), playback.get());
    } else {
        ui::LiveSource::setFallback(&index, player);
    }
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
    const QString play = args.value(QStringLiteral("play"));
    const QStringList click = args.value(QStringLiteral("click")).split(u',', Qt::SkipEmptyParts);
    if (click.size() == 2)
        QTimer::singleShot(400, window, [window, click] {
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                              QPoint(click[0].toInt(), click[1].toInt()));
        });
    const bool full = args.isSet(QStringLiteral("full"));
    if (media && !play.isEmpty())
        QTimer::singleShot(300, window, [&, window] {
            auto* live = window->contentItem()->findChild<QQuickItem*>();
            Q_UNUSED(live);
            if (auto ch = index.channelById(play)) {
                auto task = playback->play(ch, index.visibleChannels());
                Q_UNUSED(task);
            }
            if (full)
                QTimer::singleShot(1500, window, [window] {
                    // A click on the preview opens the full-screen page.
                    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                                      QPoint(window->width() - 300, 150));
                });
        });
    QTimer::singleShot(200, window, [window, search] {
        if (search.isEmpty()) return;
        // Focus the search field the way a user does: Tab from the screen's start.
        auto* field = findItem(window->contentItem(), QStringLiteral("liveSearch"));
        if (field) field->forceActiveFocus();
        for (QChar c : search)
            QTest::keyClick(window, c.toLatin1());
    });
    QTimer::singleShot(args.value(QStringLiteral("wait")).toInt(), window, [&] {
        const QImage image = window->grabWindow();
        const bool ok = image.save(args.value(QStringLiteral("out")));
        std::printf("%s %dx%d\n", ok ? "saved" : "not saved", image.width(), image.height());
        if (playback) playback->dispose();
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
