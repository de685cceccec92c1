// SPDX-License-Identifier: GPL-3.0-or-later
// Held Down over the live channel list under Xvfb: key repeats arrive at a fixed rate for a few
// seconds (queued as a window system queues them when the program is late), then the key is let
// go. Prints the pictures drawn, the frame times and how long the list keeps moving after the
// release, for each rate; "play" runs the same with a channel playing in the preview and the
// rows' logos coming from the loopback panel, as in the real program; "each" lets every repeat
// move the list by itself (as before repeats were gathered per frame), to compare.
//   bench_heldkey [channels] [seconds held] [play] [each] [rates…]
#include "benchlive.h"
#include "catalogindex.h"
#include "heldkeys.h"
#include "livecorpus.h"
#include "livesource.h"
#include "liveviewmodel.h"
#include "mpvvideoitem.h"
#include "playback.h"
#include "testmedia.h"
#include "testpanel.h"

#include <QElapsedTimer>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdio>

using namespace velmor;

using velmor::bench::findItem;
using velmor::bench::report;

int main(int argc, char** argv) {
    MpvVideoItem::useOpenGL();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int channels = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 4;
    bool play = false, each = false;
    std::vector<int> rates;
    for (int i = 3; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "play")
            play = true;
        else if (arg == "each")
            each = true;
        else
            rates.push_back(arg.toInt());
    }
    if (rates.empty()) rates = {30, 100};

    test::TestPanel panel;
    QString why;
    const auto media = test::TestMedia::folder(&why);
    if (play && !media) {
        std::printf("no test media (%s)\n", qPrintable(why));
        return 0;
    }
    if (play) {
        panel.serveMedia(*media);
        panel.serveAnyStream();
        QImage png(96, 96, QImage::Format_RGB32);
        png.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        png.save(&buffer, "PNG");
        panel.setHandler([bytes](const QString& path, const QUrlQuery&) -> std::optional<test::TestPanel::Reply> {
            if (path.startsWith(QLatin1String("/logo/"))) return test::TestPanel::Reply{200, bytes, "image/png"};
            return std::nullopt;
        });
        panel.listen();
    }
    CatalogIndex index;
    auto catalog = play ? test::liveCorpus(channels, panel.baseUrl(), panel.baseUrl()) : test::liveCorpus(channels);
    CatalogIndex::prepare(*catalog);
    index.setCatalog(catalog, CatalogIndex::Selection::all);
    index.setShowAdult(true);
    Playback playback(nullptr);
    if (play)
        ui::LiveSource::setFallback(&index, ui::LiveSource::playerFor(&playback), &playback);
    else
        ui::LiveSource::setFallback(&index, {});
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(VELMOR_QML_DIR));
    QQuickWindow* window = velmor::bench::liveWindow(engine);
    if (!window || !QTest::qWaitForWindowExposed(window)) return 1;
    auto* list = findItem(window->contentItem(), QStringLiteral("liveChannels"));
    if (play) {
        auto* vm = findItem(window->contentItem(), QStringLiteral("live"))->property("vm").value<ui::LiveViewModel*>();
        vm->tapChannel(QStringLiteral("c0"), ui::ChannelList::Channels);
        QTest::qWaitFor([&] { return playback.videoItem()->framesRendered() > 5; }, 20000);
        std::printf("a channel plays in the preview (%s), logos from the loopback panel\n",
                    playback.videoItem()->framesRendered() > 5 ? "drawn" : "not drawn");
    }
    if (each)
        for (auto* held : list->findChildren<ui::HeldKeys*>())
            held->setEnabled(false);
    std::printf("key repeats %s\n", each ? "move the list one by one" : "gathered per frame");
    list->forceActiveFocus();
    QTest::qWait(500);

    for (int rate : rates) {
        list->setProperty("currentIndex", 0);
        list->setProperty("contentY", 0);
        QTest::qWait(500);
        std::vector<double> frames, work;
        QElapsedTimer clock;
        clock.start();
        qint64 last = -1;
        qint64 releasedAt = -1, lastMoveAt = -1;
        int framesHeld = 0, framesAfter = 0, movingFramesAfter = 0;
        qreal lastY = list->property("contentY").toReal();
        // A frame's own work, from its start on the GUI thread to the swap; the time between swaps
        // also holds the idle wait for the next repeat when nothing moves.
        qint64 frameStart = -1;
        auto started = QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
            if (frameStart < 0) frameStart = clock.nsecsElapsed();
        });
        auto conn = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (frameStart >= 0) work.push_back(double(now - frameStart) / 1e6);
            frameStart = -1;
            if (last >= 0) frames.push_back(double(now - last) / 1e6);
            last = now;
            const qreal y = list->property("contentY").toReal();
            const bool moved = y != lastY;
            lastY = y;
            if (releasedAt < 0) {
                ++framesHeld;
            } else {
                ++framesAfter;
                if (moved) {
                    ++movingFramesAfter;
                    lastMoveAt = now;
                }
            }
        });
        // The repeats that are due by now, posted at once: a late program finds them all queued.
        int sent = 0;
        QTimer repeat;
        repeat.setTimerType(Qt::PreciseTimer);
        repeat.setInterval(std::max(1, 1000 / rate));
        QObject::connect(&repeat, &QTimer::timeout, window, [&] {
            const int due = int(clock.elapsed() * rate / 1000);
            for (; sent < due; ++sent)
                QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier,
                                                                  QString(), sent > 0));
        });
        repeat.start();
        QTest::qWait(seconds * 1000);
        repeat.stop();
        const int rowAtRelease = list->property("currentIndex").toInt();
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier));
        releasedAt = clock.nsecsElapsed();
        QTest::qWait(2500);
        QObject::disconnect(conn);
        QObject::disconnect(started);
        const int rowEnd = list->property("currentIndex").toInt();
        std::printf("held Down at %d repeats/s for %d s over %d channels:\n", rate, seconds, channels);
        std::printf("  repeats sent %d, rows moved %d (%d of them after the release)\n", sent, rowEnd,
                    rowEnd - rowAtRelease);
        std::printf("  pictures drawn while held %d (%.0f a second)\n", framesHeld, framesHeld / double(seconds));
        report("  time between pictures", frames);
        report("  frame work (start to swap)", work);
        std::printf("  after the release: %d frames, %d still moving, last movement %.0f ms after it\n",
                    framesAfter, movingFramesAfter,
                    lastMoveAt > releasedAt ? double(lastMoveAt - releasedAt) / 1e6 : 0.0);
    }
    delete window;
    playback.dispose();
    MpvCore::waitForShutdowns(3000);
    return 0;
}
