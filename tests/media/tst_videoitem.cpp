// SPDX-License-Identifier: GPL-3.0-or-later
#include "mpvplayer.h"
#include "mpvvideoitem.h"
#include "taskwait.h"
#include "testmedia.h"
#include "testpanel.h"

#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <clocale>

using namespace velmor;
using namespace velmor::test;

namespace {
// Checks on screen that a video item paints what its player decodes, by grabbing the window and
// measuring how many pixels of a region are bright. A panel inside this process serves the media
// over loopback; it is filled once in initTestCase and shared by the tests. Each picture test
// builds its own window, player and item, waits for the asynchronous player with a time limit in
// milliseconds, and only then grabs. The item is deleted before its player goes.
constexpr int patience = 20000;

// Share of the pixels of a region that are clearly not black.
double litShare(const QImage& image, const QRect& region) {
    int lit = 0, all = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=. The step of 2
    // samples one pixel in four: 320x180 gives 160 * 90 = 14400 samples.
    for (int y = region.top(); y <= region.bottom(); y += 2)
        for (int x = region.left(); x <= region.right(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            ++all;
            // Near-black still counts as dark: (30, 30, 30) sums to 90 and is not lit, (31, 30,
            // 30) is.
            if (c.red() + c.green() + c.blue() > 90) ++lit;
        }
    return all ? double(lit) / all : 0;
}
} // namespace

class TestVideoItem : public QObject {
    Q_OBJECT

    TestPanel panel_;

private Q_SLOTS:
    void initTestCase() {
        // libmpv needs the C numeric locale, and on Unix the Qt application object takes over the
        // user's. This slot runs after that object exists, so the setting holds.
        std::setlocale(LC_NUMERIC, "C");
        QString why;
        const auto media = TestMedia::folder(&why);
        QVERIFY2(media, qPrintable(why));
        panel_.serveMedia(*media);
        QVERIFY(panel_.listen());
    }

    // One item, moved from one host to another in the same window: the picture goes with it, on
    // black bars where the host's shape differs, and the player goes on without reopening.
    void movesBetweenHostsWithoutRestarting() {
        QQuickWindow window;
        window.setColor(Qt::black);
        window.resize(700, 340);
        auto* wide = new QQuickItem(window.contentItem());
        wide->setPosition({10, 10});
        wide->setSize({320, 180});
        auto* square = new QQuickItem(window.contentItem());
        square->setPosition({360, 10});
        square->setSize({320, 320});

        MpvPlayer player;
        auto* video = new MpvVideoItem;
        video->setPlayer(&player);
        video->setParentItem(wide);
        // An item does not take its parent's size by itself, so each move between hosts needs
        // setSize too.
        video->setSize(wide->size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QSignalSpy started(&player, &MpvPlayer::playbackStarted);
        wait(player.open(panel_.baseUrl() + QStringLiteral("/live/user/pass/101.m3u8")));
        QTRY_VERIFY_WITH_TIMEOUT(player.videoWidth() == 160 && video->framesRendered() > 3, patience);
        QTRY_VERIFY_WITH_TIMEOUT(started.count() == 1, patience);

        QImage shot = window.grabWindow();
        const QRect wideArea(10, 10, 320, 180), squareArea(360, 10, 320, 320);
        QVERIFY2(litShare(shot, wideArea) > 0.5, "no picture in the first host");
        QVERIFY(litShare(shot, squareArea) < 0.01);
        const double before = player.position();
        // Position and frame count are noted before the move, so the waits below can only be met
        // by playback that went on after it.
        const int framesBefore = video->framesRendered();

        video->setParentItem(square);
        video->setSize(square->size());
        QTRY_VERIFY_WITH_TIMEOUT(video->framesRendered() > framesBefore + 5, patience);
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > before + 0.5, patience);
        shot = window.grabWindow();
        QVERIFY(litShare(shot, wideArea) < 0.01);
        // 16:9 in a square: the picture in the middle band, black above and below it.
        QVERIFY2(litShare(shot, QRect(360, 10 + 110, 320, 100)) > 0.5, "no picture in the second host");
        // Across 320 pixels a 16:9 picture is 180 high, which leaves (320 - 180) / 2 = 70 black
        // rows above and below. The checks take 60 of each 70, clear of the edges.
        QVERIFY(litShare(shot, QRect(360, 10, 320, 60)) < 0.01);
        QVERIFY(litShare(shot, QRect(360, 10 + 260, 320, 60)) < 0.01);
        QCOMPARE(started.count(), 1); // never reopened
        QCOMPARE(player.url(), panel_.baseUrl() + QStringLiteral("/live/user/pass/101.m3u8"));

        if (!qEnvironmentVariableIsEmpty("VELMOR_SHOTS"))
            shot.save(qEnvironmentVariable("VELMOR_SHOTS") + "/video.png");
        // setParentItem gives a visual parent, not an owner, so the item has to be deleted by
        // hand, and before the player it draws.
        delete video;
        player.dispose();
        QVERIFY(MpvCore::waitForShutdowns(patience));
    }

    // libmpv draws the chosen subtitles into the picture: light text on a dark box near the bottom.
    void drawsSubtitles() {
        QQuickWindow window;
        window.setColor(Qt::black);
        window.resize(480, 270);
        MpvPlayer player(PlayerConfig::vod());
        auto* video = new MpvVideoItem(window.contentItem());
        video->setPlayer(&player);
        video->setSize({480, 270});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Subtitles are turned off before opening, so that the first grab is a true baseline.
        player.setTrackProperty(QStringLiteral("sid"), QStringLiteral("no"));
        wait(player.open(panel_.baseUrl() + QStringLiteral("/movie/user/pass/501.mkv"), {}, 1.0));
        QTRY_VERIFY_WITH_TIMEOUT(player.videoWidth() > 0 && player.position() >= 1.0, patience);
        const QRect band(0, 270 - 90, 480, 90);
        const auto whiteShare = [&](const QImage& image) {
            int white = 0, all = 0;
            for (int y = band.top(); y <= band.bottom(); ++y)
                for (int x = band.left(); x <= band.right(); ++x, ++all) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() > 220 && c.green() > 220 && c.blue() > 220) ++white;
                }
            // Every pixel counts here, as letters are thin. The band has 480 * 90 = 43200 pixels,
            // so the rise of 0.01 awaited below means more than 432 new white ones.
            return double(white) / all;
        };
        const double without = whiteShare(window.grabWindow());
        player.selectSubtitle(player.subtitleTracks().value(3).id); // the Turkish one
        QTRY_COMPARE_WITH_TIMEOUT(player.selectedSubtitle(), QStringLiteral("2"), patience);
        QImage shot;
        // The comma expression grabs a new picture at each poll; the last one stays in shot for
        // saving.
        QTRY_VERIFY_WITH_TIMEOUT((shot = window.grabWindow(), whiteShare(shot) > without + 0.01), patience);
        if (!qEnvironmentVariableIsEmpty("VELMOR_SHOTS"))
            shot.save(qEnvironmentVariable("VELMOR_SHOTS") + "/subtitles.png");
        // The player is declared after the window and so destroyed first; an item left to the
        // window would outlive its player.
        delete video;
    }

    // The second setPlayer is ignored: the first player stays and the signal is not sent again.
    void anItemDrawsOnePlayerForItsWholeLife() {
        MpvPlayer first, second;
        MpvVideoItem video;
        QSignalSpy changed(&video, &MpvVideoItem::playerChanged);
        video.setPlayer(&first);
        video.setPlayer(&second);
        QCOMPARE(video.player(), &first);
        QCOMPARE(changed.count(), 1);
    }
};

int main(int argc, char** argv) {
    // Comes before the application and its first window, as Qt Quick settles its graphics API when
    // a window's scene is set up.
    MpvVideoItem::useOpenGL();
    QGuiApplication app(argc, argv);
    TestVideoItem test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_videoitem.moc"
