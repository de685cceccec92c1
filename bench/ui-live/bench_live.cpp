// SPDX-License-Identifier: GPL-3.0-or-later
// The live tab under Xvfb: keyboard scrolling through 100 000 channels (frame times), a
// five-letter search over them (last key to the updated list on screen), and zapping in the
// full-screen player on loopback HLS (Down to the next channel's first frame), next to the same
// step made straight on the player object.
//   bench_live [channels] [rows per frame] [zaps]
#include "benchlive.h"
#include "catalogindex.h"
#include "livecorpus.h"
#include "liveplayerviewmodel.h"
#include "livesource.h"
#include "liveviewmodel.h"
#include "mpvvideoitem.h"
#include "playback.h"
#include "testmedia.h"
#include "testpanel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>

using namespace velmor;

using velmor::bench::findItem;
using velmor::bench::report;
using velmor::bench::waitUntil;

int main(int argc, char** argv) {
    MpvVideoItem::useOpenGL();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int channels = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int perFrame = argc > 2 ? std::atoi(argv[2]) : 40;
    const int zaps = argc > 3 ? std::atoi(argv[3]) : 20;

    // ---- scrolling and search over the big catalog ---------------------------------------------
    {
        CatalogIndex index;
        auto catalog = test::liveCorpus(channels);
        CatalogIndex::prepare(*catalog);
        index.setCatalog(catalog, CatalogIndex::Selection::all);
        index.setShowAdult(true); // every channel in "__all"
        ui::LiveSource::setFallback(&index, {});
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral(VELMOR_QML_DIR));
        QQuickWindow* window = velmor::bench::liveWindow(engine);
        if (!window || !QTest::qWaitForWindowExposed(window)) return 1;
        auto* list = findItem(window->contentItem(), QStringLiteral("liveChannels"));
        list->forceActiveFocus();
        QTest::qWait(300);
        const int rows = list->property("count").toInt();

        std::vector<double> frames, keys;
        QElapsedTimer clock;
        clock.start();
        qint64 last = -1;
        bool scrolling = true;
        auto conn = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0) frames.push_back(double(now - last) / 1e6);
            last = now;
            if (!scrolling) return;
            // Held Down: the key repeats faster than rows fit in a frame.
            const qint64 keysFrom = clock.nsecsElapsed();
            for (int i = 0; i < perFrame; ++i) {
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
                QGuiApplication::sendEvent(window, &down);
            }
            keys.push_back(double(clock.nsecsElapsed() - keysFrom) / 1e6);
            window->update();
        });
        window->update();
        waitUntil([&] { return list->property("currentIndex").toInt() >= rows - 1; }, 30 * 60 * 1000);
        scrolling = false;
        QObject::disconnect(conn);
        std::printf("scroll __all (%d rows, %d rows a frame, ListView currentIndex %d):\n", rows, perFrame,
                    list->property("currentIndex").toInt());
        report("  frame time", frames);
        // The share of the frame spent moving the list and rebinding its rows (the rest is drawing).
        report("  keys and rows a frame", keys);
        std::printf("  frames over 50 ms: %ld\n",
                    long(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 50; })));

        // Five letters at typing speed; the clock runs from the last key to the first frame that
        // shows the settled results.
        auto* vm = findItem(window->contentItem(), QStringLiteral("live"))
                       ->property("vm")
                       .value<ui::LiveViewModel*>();
        auto* field = findItem(window->contentItem(), QStringLiteral("liveSearch"));
        std::vector<double> typed, computed;
        for (const char* word : {"kanal", "sampi", "izmir", "cukur", "ekol1"}) {
            field->forceActiveFocus();
            vm->setSearchText(QString());
            QTest::qWait(50);
            for (const char* c = word; *c; ++c) {
                QTest::keyClick(window, *c);
                QTest::qWait(60);
            }
            QElapsedTimer t;
            t.start();
            qint64 settled = -1, shown = -1;
            auto q = QObject::connect(vm, &ui::LiveViewModel::queryChanged, vm,
                                      [&] { settled = t.nsecsElapsed(); });
            auto f = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
                if (settled >= 0 && shown < 0) shown = t.nsecsElapsed();
            });
            waitUntil([&] { return shown >= 0; }, 10000);
            QObject::disconnect(q);
            QObject::disconnect(f);
            typed.push_back(double(shown) / 1e6 + 60); // the 60 ms already waited after the last key
            computed.push_back(double(shown - settled) / 1e6);
        }
        std::printf("search over %d channels (five letters, %d ms pause before results by design):\n",
                    channels, ui::LiveViewModel::kDebounceMs);
        report("  last key to results on screen", typed);
        report("  settled query to results on screen", computed);
        delete window;
    }

    // ---- zap on loopback HLS --------------------------------------------------------------------
    QString why;
    const auto media = test::TestMedia::folder(&why);
    if (!media) {
        std::printf("zap: no test media (%s)\n", qPrintable(why));
        return 0;
    }
    test::TestPanel panel;
    panel.serveMedia(*media);
    panel.listen();
    auto c = std::make_shared<ChannelCatalog>();
    c->categories = {std::make_shared<const Category>(QStringLiteral("1"), QStringLiteral("Test"), 2)};
    for (int i = 0; i < 2; ++i)
        c->items.append(std::make_shared<const Channel>(
            QStringLiteral("z%1").arg(i), i + 1, QStringLiteral("Zap %1").arg(i), std::nullopt,
            QStringLiteral("1"),
            QStringLiteral("%1/live/user/pass/%2.m3u8").arg(panel.baseUrl()).arg(101 + i), 101 + i));
    CatalogIndex index;
    index.setCatalog(c, CatalogIndex::Selection::all);
    Playback playback(nullptr);
    ui::LiveSource::setFallback(&index, ui::LiveSource::playerFor(&playback), &playback);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(VELMOR_QML_DIR));
    QQuickWindow* window = velmor::bench::liveWindow(engine);
    if (!window || !QTest::qWaitForWindowExposed(window)) return 1;
    auto* vm =
        findItem(window->contentItem(), QStringLiteral("live"))->property("vm").value<ui::LiveViewModel*>();
    vm->tapChannel(QStringLiteral("z0"), ui::ChannelList::Channels);
    MpvVideoItem* video = playback.videoItem();
    waitUntil([&] { return video->framesRendered() > 5; }, 20000);
    vm->tapChannel(QStringLiteral("z0"), ui::ChannelList::Channels); // full screen
    QTest::qWait(500);

    // One zap: from the request to the new channel's picture size being known (the media
    // benchmark's end point) and to the first frame drawn after the new channel started.
    struct Zap {
        double sized = -1;
        double drawn = -1;
    };
    const auto zap = [&](const std::function<void()>& request) -> Zap {
        bool started = false;
        int framesAtStart = 0;
        Zap out;
        QElapsedTimer t;
        auto s = QObject::connect(playback.player(), &MpvPlayer::playbackStarted, window, [&] {
            started = true;
            framesAtStart = video->framesRendered();
        });
        bool cleared = false;
        auto z = QObject::connect(playback.player(), &MpvPlayer::videoSizeChanged, window, [&] {
            if (playback.player()->videoWidth() == 0)
                cleared = true;
            else if (cleared && out.sized < 0)
                out.sized = double(t.nsecsElapsed()) / 1e6;
        });
        t.start();
        request();
        const bool ok = waitUntil([&] { return started && video->framesRendered() > framesAtStart; }, 20000);
        if (ok) out.drawn = double(t.nsecsElapsed()) / 1e6;
        waitUntil([&] { return out.sized >= 0; }, 3000);
        QObject::disconnect(s);
        QObject::disconnect(z);
        QTest::qWait(400); // let the channel settle before the next one
        return out;
    };
    std::vector<double> byKey, byKeySized, direct, directSized;
    for (int i = 0; i < zaps; ++i) {
        const Zap k = zap([&] {
            QTest::keyPress(window, Qt::Key_Down);
            QTest::keyRelease(window, Qt::Key_Down);
        });
        if (k.drawn >= 0) byKey.push_back(k.drawn);
        if (k.sized >= 0) byKeySized.push_back(k.sized);
        const Zap d = zap([&] {
            auto task = playback.step(1);
            Q_UNUSED(task);
        });
        if (d.drawn >= 0) direct.push_back(d.drawn);
        if (d.sized >= 0) directSized.push_back(d.sized);
    }
    std::printf("zap on loopback HLS, to the picture size known:\n");
    report("  Down in the full-screen player", byKeySized);
    report("  Playback::step called directly", directSized);
    std::printf("zap on loopback HLS, to the first frame drawn in the window:\n");
    report("  Down in the full-screen player", byKey);
    report("  Playback::step called directly", direct);
    delete window;
    playback.dispose();
    MpvCore::waitForShutdowns(3000);
    return 0;
}
