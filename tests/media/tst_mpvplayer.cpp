#include "mpvplayer.h"
#include "taskwait.h"
#include "testmedia.h"
#include "testpanel.h"
#include "trackprefs.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <clocale>

using namespace velmor;
using namespace velmor::test;

namespace {
// Generous: the suite runs in parallel on a few cores.
constexpr int patience = 20000;
} // namespace

class TestMpvPlayer : public QObject {
    Q_OBJECT

    TestPanel panel_;
    QString stream(const QString& kind, const QString& file) const {
        return QStringLiteral("%1/%2/user/pass/%3").arg(panel_.baseUrl(), kind, file);
    }

private Q_SLOTS:
    void initTestCase() {
        std::setlocale(LC_NUMERIC, "C");
        QString why;
        const auto media = TestMedia::folder(&why);
        QVERIFY2(media, qPrintable(why));
        panel_.serveMedia(*media);
        QVERIFY(panel_.listen());
    }

    void cleanupTestCase() { QVERIFY(MpvCore::waitForShutdowns(patience)); }

    void playsALiveChannelWithOurUserAgent() {
        MpvPlayer player;
        QVERIFY(!player.disposed());
        QSignalSpy started(&player, &MpvPlayer::playbackStarted);
        wait(player.open(stream(QStringLiteral("live"), QStringLiteral("101.m3u8")),
                         {{QStringLiteral("X-Test"), QStringLiteral("a, b")}}));
        QTRY_COMPARE_WITH_TIMEOUT(player.videoWidth(), 160, patience);
        QCOMPARE(player.videoHeight(), 90);
        QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 1, patience);
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0.5, patience);
        QVERIFY(player.playing());
        QVERIFY(!player.buffering());
        QVERIFY(player.error().isEmpty());
        qsizetype media = 0;
        for (const auto& r : panel_.requests())
            if (r.path.startsWith(QLatin1String("/live/"))) {
                ++media;
                QCOMPARE(r.header("user-agent"), QByteArray("Velmor/1.0.6"));
                QCOMPARE(r.header("x-test"), QByteArray("a, b"));
            }
        QVERIFY(media >= 2); // the playlist and at least one segment
        QCOMPARE(player.videoTracks().size(), 1);
    }

    void readsAndChoosesTracksOfAMovie() {
        MpvPlayer player(PlayerConfig::vod());
        QCOMPARE(player.config().cacheBytes, 64 * 1024 * 1024);
        // Before anything plays, only the pseudo tracks.
        QCOMPARE(player.audioTracks().size(), 2);
        wait(applyTrackPrefs(&player, QStringLiteral("tr"), QStringLiteral("tr")));
        wait(player.open(stream(QStringLiteral("movie"), QStringLiteral("501.mkv"))));
        QTRY_COMPARE_WITH_TIMEOUT(player.audioTracks().size(), 4, patience);
        QCOMPARE(player.audioTracks()[0].id, QStringLiteral("auto"));
        QCOMPARE(player.audioTracks()[1].id, QStringLiteral("no"));
        QCOMPARE(player.audioTracks()[2],
                 (MediaTrack{QStringLiteral("1"), QStringLiteral("eng"), QString()}));
        QCOMPARE(player.audioTracks()[3],
                 (MediaTrack{QStringLiteral("2"), QStringLiteral("tur"), QStringLiteral("Dublaj")}));
        QCOMPARE(player.subtitleTracks().size(), 4);
        // The Turkish preference picks the second audio track and the Turkish subtitles.
        QTRY_COMPARE_WITH_TIMEOUT(player.selectedAudio(), QStringLiteral("2"), patience);
        QCOMPARE(player.subtitleTracks()[3].language, QStringLiteral("tur"));
        QCOMPARE(player.selectedSubtitle(), player.subtitleTracks()[3].id);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(player.duration() - TestMedia::movieSeconds) < 0.5, patience);
        QCOMPARE(player.trackProperty(QStringLiteral("alang")),
                 QStringLiteral("tur,tr,tr-TR,turkish,Türkçe"));
        // A choice of the user's changes the current playback.
        player.selectAudio(QStringLiteral("1"));
        player.selectSubtitle(QStringLiteral("no"));
        QTRY_COMPARE_WITH_TIMEOUT(player.selectedAudio(), QStringLiteral("1"), patience);
        QTRY_COMPARE_WITH_TIMEOUT(player.selectedSubtitle(), QStringLiteral("no"), patience);
    }

    void startsAtAPositionPausesSeeksAndCompletes() {
        MpvPlayer player(PlayerConfig::vod());
        wait(player.open(stream(QStringLiteral("movie"), QStringLiteral("502.mp4")), {}, 6.0));
        QTRY_VERIFY_WITH_TIMEOUT(player.position() >= 5.9, patience);
        wait(player.setPaused(true));
        QTRY_VERIFY_WITH_TIMEOUT(player.paused() && !player.playing(), patience);
        player.seek(2);
        QTRY_VERIFY_WITH_TIMEOUT(player.position() < 3, patience);
        QVERIFY(!player.completed());
        player.togglePause();
        QTRY_VERIFY_WITH_TIMEOUT(player.playing(), patience);
        player.seek(9);
        // Nothing reads as a jump back to the start on the way to the end: a resume point saved
        // from that would lose where the viewer got to.
        double lowest = 9;
        connect(&player, &MpvPlayer::positionChanged, this,
                [&] { lowest = std::min(lowest, player.position()); });
        QTRY_VERIFY_WITH_TIMEOUT(player.completed(), patience);
        QTest::qWait(300); // what libmpv reports right after the end counts too
        disconnect(&player, &MpvPlayer::positionChanged, this, nullptr);
        QVERIFY(!player.playing());
        QVERIFY2(lowest > 8, qPrintable(QString::number(lowest)));
        QVERIFY(player.position() > 9);
        QVERIFY(player.duration() > 9);
        // Opening again starts over: no longer completed.
        wait(player.open(stream(QStringLiteral("movie"), QStringLiteral("502.mp4"))));
        QVERIFY(!player.completed());
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0, patience);
        wait(player.stop());
        QTRY_COMPARE_WITH_TIMEOUT(player.videoWidth(), 0, patience);
    }

    void reportsAStreamThatIsNotThere() {
        MpvPlayer player;
        QSignalSpy errors(&player, &MpvPlayer::errorOccurred);
        wait(player.open(stream(QStringLiteral("live"), QStringLiteral("999.m3u8"))));
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), patience);
        QVERIFY(!player.error().isEmpty());
        QCOMPARE(player.videoWidth(), 0);
        QVERIFY(!player.playing());
    }

    // The demo provider's setting: ids the table does not know play too, taking turns between the
    // two pictures, except the ones named missing; the known ids keep their own behaviour.
    void playsAnyStreamIdWhenAsked() {
        TestPanel demo;
        demo.serveMedia(*TestMedia::folder());
        demo.serveAnyStream({1001});
        QVERIFY(demo.listen());
        const auto url = [&](const char* kind, const char* file) {
            return QStringLiteral("%1/%2/user/pass/%3")
                .arg(demo.baseUrl(), QLatin1String(kind), QLatin1String(file));
        };
        // Segments of even ids are picture "a", of odd ones "b".
        QNetworkAccessManager net;
        const auto get = [&](const QString& address) {
            QNetworkReply* reply = net.get(QNetworkRequest(QUrl(address)));
            QSignalSpy done(reply, &QNetworkReply::finished);
            [&] { QVERIFY(done.wait(patience)); }();
            reply->deleteLater();
            return std::pair{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                             reply->readAll()};
        };
        const auto segment = [](const QString& channel) {
            QFile f(TestMedia::segmentPath(*TestMedia::folder(), channel, 2));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QCOMPARE(get(url("live", "2000/2.ts")), std::pair(200, segment(QStringLiteral("a"))));
        QCOMPARE(get(url("live", "2003/2.ts")), std::pair(200, segment(QStringLiteral("b"))));
        QCOMPARE(get(url("live", "1001.m3u8")).first, 404);
        QCOMPARE(get(url("live", "1001/2.ts")).first, 404);
        QCOMPARE(get(url("live", "104/2.ts")).first, 404); // the known id without a picture stays so
        QCOMPARE(get(url("series", "9000.mkv")).first, 200);
        // Without the setting, unknown ids keep failing.
        QCOMPARE(get(stream(QStringLiteral("live"), QStringLiteral("2000/2.ts"))).first, 404);
        QCOMPARE(get(stream(QStringLiteral("movie"), QStringLiteral("5000.mkv"))).first, 404);

        MpvPlayer live;
        wait(live.open(url("live", "1000.m3u8")));
        QTRY_COMPARE_WITH_TIMEOUT(live.videoWidth(), 160, patience);
        QTRY_VERIFY_WITH_TIMEOUT(live.position() > 0.5, patience);
        MpvPlayer movie(PlayerConfig::vod());
        wait(movie.open(url("movie", "5000.mkv")));
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(movie.duration() - TestMedia::movieSeconds) < 0.5, patience);
        MpvPlayer broken;
        QSignalSpy errors(&broken, &MpvPlayer::errorOccurred);
        wait(broken.open(url("live", "1001.m3u8")));
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), patience);
    }

    void refusesAddressesOtherThanNetworkStreams_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("http") << "http://example.org/live/a/b/1.ts" << true;
        QTest::newRow("https") << "HTTPS://example.org/x.m3u8" << true;
        QTest::newRow("udp multicast") << "udp://@239.0.0.1:1234" << true;
        QTest::newRow("rtp") << "rtp://239.0.0.1:5004" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("plain path") << "/etc/passwd" << false;
        QTest::newRow("file descriptor") << "fd://0" << false;
        QTest::newRow("edit list") << "edl://%20;/etc/passwd" << false;
        QTest::newRow("lavfi device") << "av://lavfi:sine" << false;
        QTest::newRow("memory") << "memory://data" << false;
        QTest::newRow("data") << "data:video/mp2t;base64,AAAA" << false;
        QTest::newRow("no host") << "http:///x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void refusesAddressesOtherThanNetworkStreams() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(MpvPlayer::isAllowedAddress(url), allowed);
        if (allowed) return;
        MpvPlayer player;
        // Something plays first; the refused address stops it and reaches libmpv not at all.
        wait(player.open(stream(QStringLiteral("live"), QStringLiteral("102.m3u8"))));
        QTRY_VERIFY_WITH_TIMEOUT(player.videoWidth() > 0, patience);
        QSignalSpy errors(&player, &MpvPlayer::errorOccurred);
        wait(player.open(url));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(player.error(), QStringLiteral("Bu adres açılamaz"));
        QTRY_COMPARE_WITH_TIMEOUT(player.videoWidth(), 0, patience);
        QTest::qWait(300);
        QCOMPARE(errors.count(), 1); // nothing more from libmpv: it never tried
    }

    void disposalDoesNotWaitForAStalledServer() {
        TestPanel stalled;
        stalled.setPath(
            QStringLiteral("/stall.ts"),
            TestPanel::Reply{200, QByteArray(4096, 'G'), "video/mp2t", 0, TestPanel::Mode::stall});
        QVERIFY(stalled.listen());
        auto* player = new MpvPlayer;
        QSignalSpy disposed(player, &MpvPlayer::disposedChanged);
        wait(player->open(stalled.baseUrl() + QStringLiteral("/stall.ts")));
        QTRY_VERIFY_WITH_TIMEOUT(!stalled.requests().isEmpty(), patience);
        player->dispose();
        QVERIFY(player->disposed());
        QCOMPARE(disposed.count(), 1);
        QVERIFY(!player->handle());
        player->dispose(); // a second time: nothing
        wait(player->open(stream(QStringLiteral("live"), QStringLiteral("101.m3u8")))); // ignored
        QCOMPARE(player->videoWidth(), 0);
        delete player;
        // The core shuts down in the background, without the server's help.
        QVERIFY(MpvCore::waitForShutdowns(patience));
        QCOMPARE(MpvCore::pendingShutdowns(), 0);
    }

    void redactsCredentialsInAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("live path") << "http://p.tv:8080/live/ali/s3cret/101.m3u8"
                                   << "http://p.tv:8080/live/***/***/101.m3u8";
        QTest::newRow("movie path") << "https://p.tv/movie/ali/s3cret/501.mkv"
                                    << "https://p.tv/movie/***/***/501.mkv";
        QTest::newRow("series path") << "http://p.tv/series/a/b/7000.mp4"
                                     << "http://p.tv/series/***/***/7000.mp4";
        QTest::newRow("user info") << "http://ali:s3cret@host/x.ts"
                                   << "http://***@host/x.ts";
        QTest::newRow("query") << "http://host/get.php?username=ali&password=s3cret&type=ts"
                               << "http://host/get.php?username=***&password=***&type=ts";
        QTest::newRow("token") << "http://host/a.m3u8?token=abc"
                               << "http://host/a.m3u8?token=***";
        QTest::newRow("nothing secret") << "http://host/a/b.m3u8"
                                        << "http://host/a/b.m3u8";
    }
    void redactsCredentialsInAddresses() {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QCOMPARE(redactAddress(url), shown);
        // The same inside a message, as ffmpeg words them.
        QCOMPARE(redactText("ffmpeg: Failed to open '" + url + "' (404) and " + url),
                 "ffmpeg: Failed to open '" + shown + "' (404) and " + shown);
    }
};

QTEST_GUILESS_MAIN(TestMpvPlayer)
#include "tst_mpvplayer.moc"
