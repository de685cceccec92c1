// SPDX-License-Identifier: GPL-3.0-or-later
// Zapping in the full-screen live player under Xvfb on loopback HLS, in the real LiveScreen:
//  - to a ready neighbour (its hidden player swapped in): Down to the neighbour's first frame
//    rendered at full size (in process) and to the window's next swap after it (drawn);
//  - cold (neighbours off): Down to the first frame, split into its steps, so that what goes
//    beyond the player's own open shows;
//  - what two ready neighbours add: resident memory, bytes read per minute and CPU time;
//  - tuning by number: from Enter after the last digit to the first frame, to a channel that is
//    not ready and to a ready neighbour.
//   bench_zap [zaps] [seconds per load phase]
#include "benchlive.h"
#include "catalogindex.h"
#include "liveplayerviewmodel.h"
#include "livesource.h"
#include "liveviewmodel.h"
#include "mpvvideoitem.h"
#include "neighbourpool.h"
#include "playback.h"
#include "testmedia.h"
#include "testpanel.h"
#include "videostage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <functional>
#include <map>
#include <sys/resource.h>

using namespace velmor;

namespace {
// A monotonic clock, so differences never go backwards. Its values are compared with the panel's
// atNs stamps, so both have to count from the same start.
qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads the kernel's own figure: from "VmRSS:   123456 kB" it drops the label, trims the spaces
// and keeps 123456. Gives -1 when the file can't be opened or has no such line.
long rssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// User and system time summed over every thread of the process, so the difference of two readings
// can exceed the wall time between them.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Media bytes the panel answered since `fromNs`, by channel id in the path (/live/U/P/ID...).
std::map<QString, qint64> bytesByChannel(const test::TestPanel& panel, qint64 fromNs) {
    std::map<QString, qint64> out;
    for (const auto& r : panel.requests()) {
        // Playlists count as well as segments, since only the /live/ prefix is tested. For
        // /live/user/pass/3.m3u8 the fourth field after the leading slash is "3.m3u8", and cutting
        // at the dot leaves the id 3.
        if (r.atNs < fromNs || !r.path.startsWith(QLatin1String("/live/"))) continue;
        out[r.path.section(QLatin1Char('/'), 4, 4).section(QLatin1Char('.'), 0, 0)] += r.bytes;
    }
    return out;
}
// The zaps print their tenth worst instead of the hundredth: twenty of them make no p99.
void report(const char* what, std::vector<double> ms) {
    bench::report(what, std::move(ms), 0.9);
}
using bench::findItem;
using bench::waitUntil;
} // namespace

// The phases run in a row on one window and one player: ready neighbours, their load, cold zaps,
// then tuning by number. Each starts from whatever channel the one before left playing, so targets
// are worked out from the current id, and a phase that needs neighbours on or off sets that
// itself.
int main(int argc, char** argv) {
    MpvVideoItem::useOpenGL();
    QGuiApplication app(argc, argv);
    // Must follow the application object, whose constructor takes the locale from the environment;
    // libmpv needs "C" for numbers.
    std::setlocale(LC_NUMERIC, "C");
    const int zaps = argc > 1 ? std::atoi(argv[1]) : 20;
    const int loadSeconds = argc > 2 ? std::atoi(argv[2]) : 30;

    QString why;
    const auto media = test::TestMedia::folder(&why);
    if (!media) {
        std::printf("zap: no test media (%s)\n", qPrintable(why));
        return 0;
    }
    test::TestPanel panel;
    panel.serveMedia(*media);
    panel.serveAnyStream(); // endless channels; odd and even ids show different pictures
    panel.listen();
    // Keep this between 5 and 9. Tuning by number types a single digit, the cold phase matches
    // request paths by a prefix ending in the id, where 1 would also match 10, and three channels
    // on must not land on the previous one.
    constexpr int kChannels = 6;
    auto c = std::make_shared<ChannelCatalog>();
    c->categories = {std::make_shared<const Category>(QStringLiteral("1"), QStringLiteral("Test"), kChannels)};
    // One number serves as the channel's number, its stream id and the digit after the "z", which
    // is what lets later code get from one to the other with mid(1).
    for (int i = 1; i <= kChannels; ++i)
        c->items.append(std::make_shared<const Channel>(
            QStringLiteral("z%1").arg(i), i, QStringLiteral("Zap %1").arg(i), std::nullopt, QStringLiteral("1"),
            QStringLiteral("%1/live/user/pass/%2.m3u8").arg(panel.baseUrl()).arg(i), i));
    CatalogIndex index;
    index.setCatalog(c, CatalogIndex::Selection::all);
    // A panel account with room for the two neighbours, the real dwell.
    Playback::Options options;
    options.provider.source = SourceType::xtream;
    options.provider.maxConnections = 4;
    // "nodraw": waiting neighbours decode without drawing (the render context is made at the swap).
    options.neighbours.drawWhileWaiting = !(argc > 3 && QByteArray(argv[3]) == "nodraw");
    std::printf("waiting neighbours %s\n", options.neighbours.drawWhileWaiting ? "drawn small behind the picture"
                                                                              : "decoding without drawing");
    Playback playback(nullptr, options);
    ui::LiveSource::setFallback(&index, ui::LiveSource::playerFor(&playback), &playback);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(VELMOR_QML_DIR));
    QQuickWindow* window = bench::liveWindow(engine);
    if (!window || !QTest::qWaitForWindowExposed(window)) return 1;
    auto* vm = findItem(window->contentItem(), QStringLiteral("live"))->property("vm").value<ui::LiveViewModel*>();
    vm->tapChannel(QStringLiteral("z1"), ui::ChannelList::Channels);
    waitUntil([&] { return playback.videoItem()->framesRendered() > 5; }, 20000);
    vm->tapChannel(QStringLiteral("z1"), ui::ChannelList::Channels); // full screen
    QTest::qWait(500);
    NeighbourPool* pool = playback.neighbours();
    VideoStage* stage = playback.video();

    int swaps = 0;
    // Counts through the whole run. A measurement notes the value when its frame is rendered and
    // waits for a higher one, which is the swap that came after.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++swaps; });
    // Wraps at the end of the list: z2 gives 2 % 6 + 1, so z3, and z6 gives 6 % 6 + 1, so z1.
    const auto nextId = [&] {
        const int n = playback.currentId().mid(1).toInt();
        return QStringLiteral("z%1").arg(n % kChannels + 1);
    };
    const auto pressDown = [&] {
        QTest::keyPress(window, Qt::Key_Down);
        QTest::keyRelease(window, Qt::Key_Down);
    };

    // ---- to a ready neighbour -------------------------------------------------------------------
    std::vector<double> readyRendered, readyDrawn, readyWait, keyHandled, anySwap;
    int notSwapped = 0;
    for (int i = 0; i < zaps; ++i) {
        const QString target = nextId();
        QElapsedTimer wait;
        wait.start();
        // Waits for all the neighbours to have started, not just the target, so that another one
        // still opening doesn't weigh on the measured zap. After a timeout the channel is
        // unchanged and the next round tries the same target.
        if (!waitUntil([&] { return pool->allStarted() && pool->readyIds().contains(target); }, 30000)) {
            std::printf("ready zap %d: the neighbour did not get ready\n", i);
            continue;
        }
        readyWait.push_back(double(wait.elapsed()));
        QTest::qWait(300); // the neighbour running for a moment, as after a real dwell
        MpvVideoItem* before = playback.videoItem();
        qint64 t0 = 0;
        double firstSwap = -1;
        auto fs = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (firstSwap < 0) firstSwap = double(nowNs() - t0) / 1e6;
        });
        // The event loop doesn't run between connecting the handler and this line, so no swap can
        // be timed against a t0 of 0.
        t0 = nowNs();
        pressDown();
        const double keyDone = double(nowNs() - t0) / 1e6;
        MpvVideoItem* item = playback.videoItem();
        // Checked straight after the key with no wait between: a ready neighbour is swapped in
        // while the key is handled. Both the item and the id must have changed, otherwise the zap
        // is counted apart and gives no samples.
        if (item == before || playback.currentId() != target) {
            ++notSwapped;
            waitUntil([&] { return playback.player()->videoWidth() > 0; }, 10000);
            continue;
        }
        // A render of the item at its small size may still be on its way: count from the next one
        // that happens at full size.
        double rendered = -1, drawn = -1;
        int swapsAtRender = -1;
        const int framesAtSwap = item->framesRendered();
        auto r = QObject::connect(item, &MpvVideoItem::framesRenderedChanged, window, [&] {
            // One pixel of slack covers rounding: a stage 1280 wide at a pixel ratio of 1.5 asks
            // for 1919 or more. Smaller frames are those from the neighbour's time in waiting.
            if (rendered < 0 && item->framesRendered() > framesAtSwap &&
                item->lastFrameWidth() >= int(stage->width() * window->devicePixelRatio()) - 1) {
                rendered = double(nowNs() - t0) / 1e6;
                swapsAtRender = swaps;
            }
        });
        // A rendered frame is not on screen yet, so the wait goes on until the swap counter has
        // passed its value at that render.
        waitUntil([&] { return rendered >= 0 && swaps > swapsAtRender; }, 10000);
        drawn = rendered >= 0 ? double(nowNs() - t0) / 1e6 : -1;
        QObject::disconnect(r);
        QObject::disconnect(fs);
        keyHandled.push_back(keyDone);
        if (firstSwap >= 0) anySwap.push_back(firstSwap);
        if (rendered >= 0) readyRendered.push_back(rendered);
        if (drawn >= 0) readyDrawn.push_back(drawn);
    }
    std::printf("zap to a ready neighbour (Down in the full-screen player, %d channels, loopback HLS):\n", kChannels);
    report("  the key handled (the swap is made inside it)", keyHandled);
    report("  the window's first swap after the key", anySwap);
    report("  to its first frame rendered at full size (in process)", readyRendered);
    report("  to the window's swap after that frame (drawn)", readyDrawn);
    report("  waiting for the neighbour to be ready after the previous zap (2 s dwell + open)", readyWait);
    if (notSwapped) std::printf("  %d zaps found no ready player\n", notSwapped);

    // ---- memory, traffic and CPU of two ready neighbours ----------------------------------------
    const auto measure = [&](const char* what, bool neighbours) {
        playback.setWindowMinimised(!neighbours); // the policy input alone: the window stays as it is
        if (neighbours) waitUntil([&] { return pool->allStarted() && pool->players().size() == 2; }, 30000);
        // Leaves the opening of the streams behind, so the baselines and the byte count below
        // start from steady playing.
        QTest::qWait(3000);
        const long rss0 = rssKb();
        const double cpu0 = cpuSeconds();
        const qint64 from = nowNs();
        QElapsedTimer t;
        t.start();
        long rssMax = rss0;
        // Memory is sampled twice a second, so the maximum is that of the samples. The loop may
        // overrun by a little, which is why the rates divide by the measured time and not by
        // loadSeconds.
        while (t.elapsed() < loadSeconds * 1000) {
            QTest::qWait(500);
            rssMax = std::max(rssMax, rssKb());
        }
        const double secs = double(t.elapsed()) / 1000;
        // 6 s of processor time over 30 s prints as 20%; several busy threads can take it beyond
        // 100%.
        const double cpu = (cpuSeconds() - cpu0) / secs * 100;
        qint64 total = 0;
        QString byChannel;
        for (const auto& [id, bytes] : bytesByChannel(panel, from)) {
            total += bytes;
            // Scaled to a minute: 3072 KB read in 30 s is 6144 KB/min.
            byChannel += QStringLiteral(" %1: %2 KB/min").arg(id).arg(double(bytes) / 1024 * 60 / secs, 0, 'f', 0);
        }
        std::printf("  %s: resident %ld MB (max %ld MB), CPU %.0f%% of a core, media read %.0f KB/min (%s )\n", what,
                    rss0 / 1024, rssMax / 1024, cpu, double(total) / 1024 * 60 / secs, qPrintable(byChannel));
        // The peak and the raw byte total go back to the caller, which subtracts one run from the
        // other.
        return std::pair<long, qint64>{rssMax, total};
    };
    std::printf("two ready neighbours over %d s (test streams 160x90; a real channel's reading scales "
                "with its bitrate):\n",
                loadSeconds);
    const auto without = measure("channel alone", false);
    const auto with = measure("with two ready neighbours", true);
    std::printf("  neighbours add %ld MB resident and %.0f KB/min of reading\n", (with.first - without.first) / 1024,
                double(with.second - without.second) / 1024 * 60 / loadSeconds);
    // What each stream publishes: its segments are one second each.
    for (const char* name : {"a", "b"}) {
        // With one second to a segment, the number of segments is also the stream's length in
        // seconds: 10 of them holding 200 KB in all make 1200 KB/min.
        qint64 bytes = 0;
        for (int n = 0; n < test::TestMedia::segments; ++n)
            bytes += QFileInfo(test::TestMedia::segmentPath(*media, QString::fromLatin1(name), n)).size();
        std::printf("  (stream \"%s\", %s ids, publishes %.0f KB/min)\n", name, name[0] == 'a' ? "even" : "odd",
                    double(bytes) / 1024 * 60 / test::TestMedia::segments);
    }

    // ---- cold -----------------------------------------------------------------------------------
    playback.setWindowMinimised(true); // neighbours off
    QTest::qWait(500);
    // One list of samples per step. Their lengths can differ, because a step that wasn't seen in a
    // zap is left out of its list.
    struct Steps {
        std::vector<double> firstSwap, changed, opened, playlist, segment, started, sized, rendered, drawn;
    } s;
    for (int i = 0; i < zaps; ++i) {
        // Taken before the key: with neighbours off the same player and item carry on with the new
        // channel, so handlers connected now hear its signals.
        MpvPlayer* player = playback.player();
        MpvVideoItem* item = playback.videoItem();
        const QString target = nextId();
        const QString prefix = QStringLiteral("/live/user/pass/%1").arg(target.mid(1));
        double firstSwap = -1, changed = -1, opened = -1, started = -1, sized = -1, rendered = -1, drawn = -1;
        int framesAtStart = 0, swapsAtRender = -1;
        bool cleared = false;
        qint64 t0 = 0;
        // Reads t0 by reference, so the handlers can be built first and still count from the key
        // press set later.
        const auto ms = [&] { return double(nowNs() - t0) / 1e6; };
        QList<QMetaObject::Connection> links{
            QObject::connect(window, &QQuickWindow::frameSwapped, window,
                             [&] {
                                 if (firstSwap < 0) firstSwap = ms();
                             }),
            QObject::connect(&playback, &Playback::changed, window,
                             [&] {
                                 if (changed < 0 && playback.currentId() == target) changed = ms();
                             }),
            QObject::connect(player, &MpvPlayer::urlChanged, window,
                             [&] {
                                 if (opened < 0) opened = ms();
                             }),
            QObject::connect(player, &MpvPlayer::playbackStarted, window,
                             [&] {
                                 if (started < 0) {
                                     started = ms();
                                     framesAtStart = item->framesRendered();
                                 }
                             }),
            QObject::connect(player, &MpvPlayer::videoSizeChanged, window,
                             [&] {
                                 // The old channel's size may still be reported after the key.
                                 // Only a size that follows a width of 0 belongs to the new
                                 // channel.
                                 if (player->videoWidth() == 0)
                                     cleared = true;
                                 else if (cleared && sized < 0)
                                     sized = ms();
                             }),
            QObject::connect(item, &MpvVideoItem::framesRenderedChanged, window,
                             [&] {
                                 // Frames count only beyond the number noted when playback
                                 // started; before that the item may redraw the old channel's
                                 // picture.
                                 if (started >= 0 && rendered < 0 && item->framesRendered() > framesAtStart) {
                                     rendered = ms();
                                     swapsAtRender = swaps;
                                 }
                             }),
        };
        t0 = nowNs();
        pressDown();
        waitUntil([&] { return rendered >= 0 && swaps > swapsAtRender; }, 20000);
        if (rendered >= 0) drawn = ms();
        // The handlers refer to this round's locals, so they must be gone before the round ends.
        for (const auto& l : links)
            QObject::disconnect(l);
        double playlist = -1, segment = -1;
        // The panel's log covers the whole run, hence the filter on time and on the channel's
        // path. The first .m3u8 is the playlist step and the first other request the segment step;
        // later playlist reloads are passed over.
        for (const auto& r : panel.requests()) {
            if (r.atNs < t0 || !r.path.startsWith(prefix)) continue;
            const double at = double(r.atNs - t0) / 1e6;
            if (r.path.endsWith(QLatin1String(".m3u8"))) {
                if (playlist < 0) playlist = at;
            } else if (segment < 0) {
                segment = at;
            }
        }
        // A step that never happened still holds -1, which must not enter the percentiles as a
        // time.
        const auto keep = [](std::vector<double>& v, double x) {
            if (x >= 0) v.push_back(x);
        };
        keep(s.firstSwap, firstSwap);
        keep(s.changed, changed);
        keep(s.opened, opened);
        keep(s.playlist, playlist);
        keep(s.segment, segment);
        keep(s.started, started);
        keep(s.sized, sized);
        keep(s.rendered, rendered);
        keep(s.drawn, drawn);
        QTest::qWait(400);
    }
    std::printf("cold zap (no ready neighbour), from Down, each step's time since the key:\n");
    report("  the window's first swap after the key (any frame)", s.firstSwap);
    report("  Playback has the new channel (step decided)", s.changed);
    report("  player asked to open it (after the track preferences)", s.opened);
    report("  its playlist requested at the server", s.playlist);
    report("  its first segment requested", s.segment);
    report("  libmpv's playback restart (first frame decoded)", s.started);
    report("  the picture size known", s.sized);
    report("  first frame rendered in the item (in process)", s.rendered);
    report("  the window's swap after it (drawn)", s.drawn);

    // ---- by number -------------------------------------------------------------------------------
    const auto tuneByNumber = [&](const char* what, bool ready) {
        playback.setWindowMinimised(!ready);
        std::vector<double> decided, rendered, drawn;
        for (int i = 0; i < zaps; ++i) {
            // Numbers start at 1, so the sum below goes down to 0 for the remainder and back up:
            // from channel 5 the next is (4 + 1) % 6 + 1 = 6, and three on is (4 + 3) % 6 + 1 = 2.
            const int n = playback.currentId().mid(1).toInt();
            // Next number: a ready neighbour; three on: never one.
            const int number = (n - 1 + (ready ? 1 : 3)) % kChannels + 1;
            const QString target = QStringLiteral("z%1").arg(number);
            if (ready && !waitUntil([&] { return pool->allStarted() && pool->readyIds().contains(target); }, 30000))
                continue;
            QTest::qWait(300);
            // Typed before the clock starts, as the figure runs from Enter. Adding to Key_0 gives
            // the right key for single digits only.
            QTest::keyClick(window, Qt::Key(Qt::Key_0 + number));
            double atDecided = -1, atRendered = -1;
            int swapsAtRender = -1;
            qint64 t0 = 0;
            QMetaObject::Connection frames, started;
            // Comparing with this item later tells a swapped-in neighbour from a channel opened
            // cold in the same player.
            MpvVideoItem* before = playback.videoItem();
            // The new channel's frame: a swapped-in neighbour's first at full size; a cold open's
            // first after libmpv restarted playback (the item may redraw the old picture first).
            const auto countFrames = [&](MpvVideoItem* item) {
                // The starting count and the item are captured by value, because the handler runs
                // after this lambda has returned.
                const int from = item->framesRendered();
                frames = QObject::connect(item, &MpvVideoItem::framesRenderedChanged, window, [&, item, from] {
                    if (atRendered < 0 && item->framesRendered() > from &&
                        item->lastFrameWidth() >= int(stage->width() * window->devicePixelRatio()) - 1) {
                        atRendered = double(nowNs() - t0) / 1e6;
                        swapsAtRender = swaps;
                    }
                });
            };
            auto changed = QObject::connect(&playback, &Playback::changed, window, [&] {
                // The signal can come for other reasons or more than once; only the first one with
                // the target as current channel counts.
                if (atDecided >= 0 || playback.currentId() != target) return;
                atDecided = double(nowNs() - t0) / 1e6;
                MpvVideoItem* item = playback.videoItem();
                // A swapped-in item already plays the new channel, so its frames count from here.
                // The same item must first report that playback started, and the test on frames
                // keeps a second report from connecting another counter.
                if (item != before)
                    countFrames(item);
                else
                    started = QObject::connect(playback.player(), &MpvPlayer::playbackStarted, window,
                                               [&, item] { if (!frames) countFrames(item); });
            });
            t0 = nowNs();
            QTest::keyClick(window, Qt::Key_Return);
            waitUntil([&] { return atRendered >= 0 && swaps > swapsAtRender; }, 20000);
            // Any of these connections may never have been made, as started is not for a
            // swapped-in neighbour; disconnecting an empty one does nothing.
            QObject::disconnect(changed);
            QObject::disconnect(frames);
            QObject::disconnect(started);
            if (atDecided >= 0) decided.push_back(atDecided);
            if (atRendered >= 0) {
                rendered.push_back(atRendered);
                drawn.push_back(double(nowNs() - t0) / 1e6);
            }
            QTest::qWait(400);
        }
        std::printf("tuning by number to %s, from Enter after the last digit:\n", what);
        report("  Playback has the channel", decided);
        report("  its first frame rendered (in process)", rendered);
        report("  the window's swap after it (drawn)", drawn);
    };
    tuneByNumber("a channel that is not ready", false);
    tuneByNumber("a ready neighbour", true);

    // The order matters: the window goes while the player it shows still exists, then playback is
    // disposed of, and the wait for libmpv comes last.
    delete window;
    playback.dispose();
    MpvCore::waitForShutdowns(3000);
    return 0;
}
