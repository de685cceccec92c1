// SPDX-License-Identifier: GPL-3.0-or-later
// Neighbour channels made ready ahead: when the policy allows them, the step list's previous and
// next channels play in hidden players, and a step to one of them swaps its player in. Real libmpv
// (no sound device) on the loopback panel's endless channels; the window test draws with Mesa.
#include "mpvvideoitem.h"
#include "neighbourpolicy.h"
#include "neighbourpool.h"
#include "playback.h"
#include "testmedia.h"
#include "testpanel.h"
#include "videostage.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <clocale>

using namespace velmor;
using velmor::test::TestPanel;

namespace {
// Milliseconds, and only an upper bound: the QTRY macros poll and go on as soon as their condition
// holds, so a large value costs time only when a test is failing.
constexpr int patience = 20000;
}

// One panel serves all the playback tests, while each of them builds its own Playback without an
// application state. What the policy sees therefore comes from the Options and from the page and
// window setters. The two table tests, policy and neighbours, call static functions and start no
// player.
class TestNeighbours : public QObject {
    Q_OBJECT
    TestPanel panel_;

    // Id, name and address all follow from the stream id: 2 gives "x2" and an address ending in
    // /live/user/pass/2.m3u8. Each call makes a new object, so compare ids or addresses, not
    // pointers.
    Ptr<Channel> channel(qint64 streamId) const {
        return std::make_shared<const Channel>(
            QStringLiteral("x%1").arg(streamId), streamId, QStringLiteral("Kanal %1").arg(streamId),
            std::optional<QString>(), QStringLiteral("1"),
            QStringLiteral("%1/live/user/pass/%2.m3u8").arg(panel_.baseUrl()).arg(streamId), streamId);
    }
    // Streams 1 to n in order, so stream 0 is in no list; neighbours_data uses it for a channel
    // outside the list.
    Playback::Channels channels(int n) const {
        Playback::Channels out;
        for (int i = 1; i <= n; ++i)
            out.append(channel(i));
        return out;
    }
    // The list is taken by value because sort() works in place. It lets the tests compare ready
    // ids as a set, whatever order the pool holds them in.
    static QStringList sorted(QStringList l) {
        l.sort();
        return l;
    }
    // A panel account with room for the neighbours, and a short dwell.
    static Playback::Options allowing() {
        // Four connections are above the three that the policy table asks of a panel. The dwell is
        // short, yet long enough for a test to find the pool still empty right after play().
        Playback::Options o;
        o.provider.source = SourceType::xtream;
        o.provider.maxConnections = 4;
        o.neighbours.dwell = std::chrono::milliseconds(300);
        return o;
    }
    static bool allStarted(const NeighbourPool& pool) { return pool.allStarted(); }

private Q_SLOTS:
    void initTestCase() {
        // libmpv needs the C numeric locale to create a core, and Qt's application object takes
        // over the user's locale when it starts. So this has to run after the application exists
        // and before the first Playback.
        std::setlocale(LC_NUMERIC, "C");
        QString why;
        const auto media = velmor::test::TestMedia::folder(&why);
        QVERIFY2(media, qPrintable(why));
        panel_.serveMedia(*media);
        panel_.serveAnyStream();
        QVERIFY(panel_.listen());
    }
    // Cores shut down after their Playback has gone. Waiting here keeps the process from ending
    // under them and makes a shutdown that hangs a failed test.
    void cleanupTestCase() { QVERIFY(MpvCore::waitForShutdowns(patience)); }

    // For a panel, the limit minus the connections in use elsewhere must be at least 3, the screen
    // and two neighbours: 4 - 1 = 3 passes, 4 - 2 = 2 does not. For an M3U list the preference
    // decides instead. A hidden page or a minimised window overrules both, even with 10
    // connections.
    void policy_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<qint64>("max"); // -1: not given
        QTest::addColumn<qint64>("active");
        QTest::addColumn<bool>("fastZap");
        QTest::addColumn<bool>("page");
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<bool>("allowed");
        // The enum travels as int, so the column needs no metatype of its own; policy() casts it
        // back.
        const int panel = int(SourceType::xtream), m3u = int(SourceType::m3u);
        QTest::newRow("panel: 3 allowed, none in use elsewhere") << panel << 3ll << -1ll << false << true << false << true;
        QTest::newRow("panel: 2 allowed") << panel << 2ll << 0ll << false << true << false << false;
        QTest::newRow("panel: 1 allowed") << panel << 1ll << 0ll << false << true << false << false;
        QTest::newRow("panel: 4 allowed, 1 elsewhere") << panel << 4ll << 1ll << false << true << false << true;
        QTest::newRow("panel: 4 allowed, 2 elsewhere") << panel << 4ll << 2ll << false << true << false << false;
        QTest::newRow("panel: no limit given") << panel << -1ll << -1ll << false << true << false << false;
        QTest::newRow("panel: limit 0") << panel << 0ll << 0ll << false << true << false << false;
        QTest::newRow("panel: the M3U preference does not count") << panel << 2ll << 0ll << true << true << false << false;
        QTest::newRow("m3u: preference off (default)") << m3u << -1ll << -1ll << false << true << false << false;
        QTest::newRow("m3u: preference on") << m3u << -1ll << -1ll << true << true << false << true;
        QTest::newRow("panel: page closed / other tab") << panel << 10ll << 0ll << false << false << false << false;
        QTest::newRow("m3u: page closed / other tab") << m3u << -1ll << -1ll << true << false << false << false;
        QTest::newRow("panel: window minimised") << panel << 10ll << 0ll << false << true << true << false;
        QTest::newRow("m3u: window minimised") << m3u << -1ll << -1ll << true << true << true << false;
    }
    void policy() {
        QFETCH(int, source);
        QFETCH(qint64, max);
        QFETCH(qint64, active);
        QFETCH(bool, fastZap);
        QFETCH(bool, page);
        QFETCH(bool, minimised);
        QFETCH(bool, allowed);
        NeighbourPolicy::Input in;
        in.source = SourceType(source);
        // With -1 the field stays as Input creates it, so "no limit given" and "limit 0" reach the
        // policy as different inputs.
        if (max >= 0) in.maxConnections = max;
        if (active >= 0) in.activeConnections = active;
        in.fastZap = fastZap;
        in.pageShown = page;
        in.windowMinimised = minimised;
        QCOMPARE(NeighbourPolicy::allows(in), allowed);
    }

    // The lists are compared unsorted, so the order counts: the next channel comes first, then the
    // previous one. With two channels both directions lead to x2, which must appear once.
    void neighbours_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("current"); // stream id; 0: not in the list
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("middle") << 5 << 3 << QStringList{"x4", "x2"};
        QTest::newRow("first wraps to the last") << 5 << 1 << QStringList{"x2", "x5"};
        QTest::newRow("last wraps to the first") << 5 << 5 << QStringList{"x1", "x4"};
        QTest::newRow("two channels: one neighbour") << 2 << 1 << QStringList{"x2"};
        QTest::newRow("one channel: none") << 1 << 1 << QStringList{};
        QTest::newRow("not in the list: none") << 3 << 0 << QStringList{};
    }
    void neighbours() {
        QFETCH(int, size);
        QFETCH(int, current);
        QFETCH(QStringList, expected);
        QStringList got;
        // The current channel is a different object from its twin in the list, so the pool has to
        // find its place by value, not by pointer.
        for (const auto& c : NeighbourPool::neighboursOf(channel(current), channels(size)))
            got << c->id();
        QCOMPARE(got, expected);
    }

    // Without the policy's consent nothing opens beside the channel on screen.
    void nothingReadyWithoutConsent() {
        Playback::Options o = allowing();
        // Two connections would carry the screen and one neighbour, still short of the three
        // required. All else is as in allowing(), so the limit alone makes the difference.
        o.provider.maxConnections = 2;
        Playback playback(nullptr, o);
        playback.setPageShown(true);
        auto t = playback.play(channel(1), channels(4));
        Q_UNUSED(t);
        QTRY_VERIFY_WITH_TIMEOUT(playback.player()->videoWidth() > 0, patience);
        // More than twice the 300 ms dwell, counted from the first picture, so a pool that was
        // going to open neighbours would have done so by now.
        QTest::qWait(800);
        QVERIFY(playback.neighbours()->players().isEmpty());
        QVERIFY(!playback.neighbours()->allowed());
        playback.dispose();
    }

    // Follows three players by pointer. On x1 the pool holds x2 and x4; the step to x2 puts the
    // first player in the pool with x1, and the player of x4 later takes x3. Stepping back must
    // return the very first player.
    void stepSwapsTheReadyPlayerIn() {
        Playback playback(nullptr, allowing());
        playback.setPageShown(true);
        MpvPlayer* first = playback.player();
        auto t = playback.play(channel(1), channels(4));
        Q_UNUSED(t);
        NeighbourPool* pool = playback.neighbours();
        // Not before the dwell.
        QVERIFY(pool->dwellPending());
        QVERIFY(pool->players().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(sorted(pool->readyIds()), (QStringList{"x2", "x4"}), patience);
        // A listed id does not promise a started stream, and the width check right after the step
        // needs a picture that is already decoded.
        QTRY_VERIFY_WITH_TIMEOUT(allStarted(*pool), patience);
        MpvPlayer* two = nullptr;
        MpvPlayer* four = nullptr;
        // The ids were just checked to be x2 and x4, so whatever is not x2 is x4.
        for (const auto& r : pool->players())
            (r.channel->id() == QLatin1String("x2") ? two : four) = r.player;

        QSignalSpy swapped(&playback, &Playback::playerChanged);
        QElapsedTimer clock;
        clock.start();
        auto s = playback.step(+1);
        Q_UNUSED(s);
        // The swap is done before the step returns control: no open, no wait.
        QCOMPARE(playback.currentId(), QStringLiteral("x2"));
        QCOMPARE(playback.player(), two);
        qDebug("swap to the ready neighbour took %lld µs in process", clock.nsecsElapsed() / 1000);
        QCOMPARE(swapped.size(), 1);
        QVERIFY(playback.player()->videoWidth() > 0);
        // The channel left behind waits as a neighbour in its own player; after the dwell the
        // player of x4 moves on to x3.
        QCOMPARE(sorted(pool->readyIds()), (QStringList{"x1", "x4"}));
        QTRY_COMPARE_WITH_TIMEOUT(sorted(pool->readyIds()), (QStringList{"x1", "x3"}), patience);
        QList<MpvPlayer*> now;
        for (const auto& r : pool->players())
            now << r.player;
        QVERIFY(now.contains(first));
        QVERIFY(now.contains(four)); // reused, not a new core
        QCOMPARE(now.size(), NeighbourPool::kMax);

        // Back to x1: its player again, at once.
        QTRY_VERIFY_WITH_TIMEOUT(allStarted(*pool), patience);
        auto back = playback.step(-1);
        Q_UNUSED(back);
        QCOMPARE(playback.player(), first);
        QCOMPARE(playback.currentId(), QStringLiteral("x1"));

        // A cold step (the neighbour is not ready) plays in the player on screen.
        QTRY_VERIFY_WITH_TIMEOUT(sorted(pool->readyIds()) == (QStringList{"x2", "x4"}) && allStarted(*pool), patience);
        // In a list of four, x3 lies opposite x1 and is neither its next nor its previous channel.
        // No list is passed, so the earlier one stays.
        auto far = playback.play(channel(3));
        Q_UNUSED(far);
        QCOMPARE(playback.player(), first);
        QTRY_COMPARE_WITH_TIMEOUT(playback.player()->url(), channel(3)->url(), patience);
        playback.dispose();
    }

    // Closing the page, minimising the window or stopping lets every ready player go.
    void readyPlayersGo_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("page closed") << "page";
        QTest::newRow("window minimised") << "minimised";
        QTest::newRow("stopped") << "stop";
    }
    void readyPlayersGo() {
        QFETCH(QString, how);
        Playback playback(nullptr, allowing());
        playback.setPageShown(true);
        auto t = playback.play(channel(1), channels(3));
        Q_UNUSED(t);
        NeighbourPool* pool = playback.neighbours();
        // Waits only until the players exist, not until they have started, so letting go must also
        // work on one that is still opening.
        QTRY_COMPARE_WITH_TIMEOUT(pool->players().size(), 2, patience);
        // QPointer turns null when its object is deleted, which is what the loop below waits for.
        // The pool is empty at once, but deletion needs the event loop.
        QList<QPointer<MpvPlayer>> players;
        for (const auto& r : pool->players())
            players << r.player;
        if (how == QLatin1String("page"))
            playback.setPageShown(false);
        else if (how == QLatin1String("minimised"))
            playback.setWindowMinimised(true);
        else
            playback.stopPlayback();
        QVERIFY(pool->players().isEmpty());
        QVERIFY(!pool->allowed());
        for (const auto& p : players)
            QTRY_VERIFY(!p); // disposed and deleted
        // Shown again: the neighbours come back after the dwell.
        if (how == QLatin1String("page")) {
            // Showing the page is enough, with no new play(): the channel on screen was kept while
            // the page was hidden.
            playback.setPageShown(true);
            QTRY_COMPARE_WITH_TIMEOUT(sorted(pool->readyIds()), (QStringList{"x2", "x3"}), patience);
        }
        playback.dispose();
    }

    // In a window: the neighbours draw small behind the picture (or, asked not to, only decode);
    // a step shows the neighbour's own picture (the channels alternate between two test pictures).
    void windowShowsTheNeighboursPicture_data() {
        QTest::addColumn<bool>("drawWhileWaiting");
        QTest::newRow("drawn small while waiting") << true;
        QTest::newRow("decoding only while waiting") << false;
    }
    void windowShowsTheNeighboursPicture() {
        QFETCH(bool, drawWhileWaiting);
        QQuickWindow window;
        window.resize(320, 180);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Playback::Options options = allowing();
        options.neighbours.drawWhileWaiting = drawWhileWaiting;
        // Being declared after the window, it is destroyed first, while the content item that its
        // stage hangs in still exists.
        Playback playback(nullptr, options);
        playback.setPageShown(true);
        VideoStage* stage = playback.video();
        // Outside QML nothing places the stage: without a parent item it is never drawn, and its
        // size does not follow the window.
        stage->setParentItem(window.contentItem());
        stage->setSize(window.size());
        auto t = playback.play(channel(1), channels(3));
        Q_UNUSED(t);
        NeighbourPool* pool = playback.neighbours();
        QTRY_VERIFY_WITH_TIMEOUT(allStarted(*pool) && pool->players().size() == 2, patience);
        for (const auto& r : pool->players()) {
            if (drawWhileWaiting) {
                // Their render context is made: they draw at their small size.
                QTRY_VERIFY_WITH_TIMEOUT(r.item->framesRendered() > 2, patience);
                QCOMPARE(r.item->width(), VideoStage::kWaitingSize);
            } else {
                QVERIFY(!r.item->parentItem());
                QCOMPARE(r.item->framesRendered(), 0);
            }
        }
        // Several frames first, so that the image kept for comparison shows the channel and not an
        // empty window.
        QTRY_VERIFY_WITH_TIMEOUT(playback.videoItem()->framesRendered() > 5, patience);
        const QImage before = window.grabWindow();

        MpvVideoItem* next = nullptr;
        for (const auto& r : pool->players())
            if (r.channel->id() == QLatin1String("x2")) next = r.item;
        QVERIFY(next);
        // A neighbour drawn while waiting has a count above zero already, so only an increase
        // proves a new frame.
        const int framesBefore = next->framesRendered();
        QElapsedTimer clock;
        clock.start();
        auto s = playback.step(+1);
        Q_UNUSED(s);
        QCOMPARE(playback.videoItem(), next);
        QCOMPARE(stage->shown(), next);
        QCOMPARE(next->size(), stage->size());
        // A frame drawn at the stage's size, not one of the small ones still on their way.
        QTRY_VERIFY_WITH_TIMEOUT(next->framesRendered() > framesBefore &&
                                     next->lastFrameWidth() >= int(stage->width() * window.devicePixelRatio()),
                                 patience);
        qDebug("first frame of the ready neighbour drawn after %lld ms", clock.elapsed());
        QTRY_VERIFY_WITH_TIMEOUT(window.grabWindow() != before, patience);
        playback.dispose();
    }
};

QTEST_MAIN(TestNeighbours)
#include "tst_neighbours.moc"
