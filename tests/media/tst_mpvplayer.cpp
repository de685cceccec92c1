// SPDX-License-Identifier: GPL-3.0-or-later
#include "mpvplayer.h"
#include "taskwait.h"
#include "testmedia.h"
#include "testpanel.h"
#include "trackprefs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>

using namespace velmor;
using namespace velmor::test;

namespace {
// Generous: the suite runs in parallel on a few cores.
constexpr int patience = 20000;

// Status and body of a GET; status 0 when no answer came.
std::pair<int, QByteArray> httpGet(QNetworkAccessManager& net, const QString& address) {
    QNetworkReply* reply = net.get(QNetworkRequest(QUrl(address)));
    QSignalSpy done(reply, &QNetworkReply::finished);
    const bool answered = done.wait(patience);
    reply->deleteLater();
    if (!answered) return {0, {}};
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// The presentation time (90 kHz) of the first video packet of an MPEG-TS file, read by ffprobe; -1
// when it cannot be read.
qint64 firstVideoPts(const QString& file) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                 QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("packet=pts"),
                 QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    if (!probe.waitForFinished(patience) || probe.exitCode() != 0) return -1;
    bool ok = false;
    const qint64 pts = probe.readAllStandardOutput().split('\n').value(0).split(',').value(0).toLongLong(&ok);
    return ok ? pts : -1;
}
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
                         {{"X-Test", "a, b"}}));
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

    // An audio output that cannot open (here: a sound file in a folder that does not exist)
    // costs the sound, never the film: it plays to its end and completes, with no error.
    void failingAudioOutputPlaysOnWithoutSound() {
        PlayerConfig config = PlayerConfig::vod();
        config.audioOutput = QStringLiteral("pcm");
        config.extraOptions.append(std::pair<QByteArray, QByteArray>("ao-pcm-file", "/nonexistent-velmor/sound.wav"));
        MpvPlayer player(config);
        QSignalSpy errors(&player, &MpvPlayer::errorOccurred);
        wait(player.open(stream(QStringLiteral("movie"), QStringLiteral("502.mp4")), {}, 7.0));
        QTRY_VERIFY_WITH_TIMEOUT(player.completed(), patience);
        QTest::qWait(300);
        QVERIFY2(errors.isEmpty(), errors.isEmpty() ? "" : qPrintable(errors.first().first().toString()));
        QCOMPARE(player.error(), QString());
        QVERIFY(player.position() > 9);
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
        const auto get = [&](const QString& address) { return httpGet(net, address); };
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

    // A channel of the demo's setting runs on past its minute, polled as a player does: the window
    // moves on with a rising sequence and never ends, and the segments past each minute carry
    // later timestamps instead of the first minute's again.
    void anyStreamRunsOnPastItsMinute() {
        TestPanel demo;
        qint64 nowMs = 1000;
        demo.setClock([&nowMs] { return nowMs; });
        demo.serveMedia(*TestMedia::folder());
        demo.serveAnyStream();
        QVERIFY(demo.listen());
        QNetworkAccessManager net;
        const QString base = demo.baseUrl() + QStringLiteral("/live/user/pass/");
        const QRegularExpression sequenceLine(QStringLiteral("#EXT-X-MEDIA-SEQUENCE:(\\d+)\n"));
        qint64 sequence = -1;
        for (; nowMs <= 131'000; nowMs += 1000) {
            const auto [status, text] = httpGet(net, base + QStringLiteral("1000.m3u8"));
            QCOMPARE(status, 200);
            QVERIFY2(!text.contains("#EXT-X-ENDLIST"), text.constData());
            const QRegularExpressionMatch m = sequenceLine.match(QString::fromUtf8(text));
            QVERIFY2(m.hasMatch(), text.constData());
            const qint64 next = m.captured(1).toLongLong();
            QCOMPARE(next, sequence + 1);
            sequence = next;
            QStringList listed;
            for (const QByteArray& line : text.split('\n'))
                if (!line.isEmpty() && !line.startsWith('#')) listed.append(QString::fromUtf8(line));
            QCOMPARE(listed, QStringList({QStringLiteral("1000/%1.ts").arg(sequence),
                                          QStringLiteral("1000/%1.ts").arg(sequence + 1),
                                          QStringLiteral("1000/%1.ts").arg(sequence + 2)}));
        }
        QCOMPARE(sequence, 130);
        QTemporaryDir dir;
        qint64 previous = -1;
        for (int n : {57, 58, 59, 60, 61, 119, 120, 121, 130, 131, 132}) {
            const auto [status, body] = httpGet(net, base + QStringLiteral("1000/%1.ts").arg(n));
            QCOMPARE(status, 200);
            const QString file = dir.filePath(QStringLiteral("%1.ts").arg(n));
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(body) == body.size());
            out.close();
            const qint64 pts = firstVideoPts(file);
            QVERIFY2(pts >= 0, qPrintable(file));
            // One second (90 000 ticks) after the one before, to within a frame.
            if (previous >= 0 && n != 119 && n != 130)
                QVERIFY2(qAbs(pts - previous - 90'000) <= 6000,
                         qPrintable(QStringLiteral("segment %1: %2 after %3").arg(n).arg(pts).arg(previous)));
            previous = pts;
        }
    }

    // The player plays on over the seam where the channel's minute starts again.
    void playsAnyStreamOverItsMinute() {
        TestPanel demo;
        QElapsedTimer real;
        qint64 skipped = 0;
        demo.setClock([&] { return skipped + real.elapsed(); });
        demo.serveMedia(*TestMedia::folder());
        demo.serveAnyStream();
        QVERIFY(demo.listen());
        const QString playlist = demo.baseUrl() + QStringLiteral("/live/user/pass/1000.m3u8");
        QNetworkAccessManager net;
        real.start();
        // Its first 58 seconds asked for in no time, as if someone had watched them.
        for (; skipped <= 58'000; skipped += 1000)
            QCOMPARE(httpGet(net, playlist).first, 200);
        MpvPlayer live;
        QSignalSpy errors(&live, &MpvPlayer::errorOccurred);
        wait(live.open(playlist));
        QTRY_VERIFY_WITH_TIMEOUT(live.position() > 0.5, patience);
        const double from = live.position();
        // At most three seconds to the seam, then a few past it.
        QTRY_VERIFY_WITH_TIMEOUT(live.position() > from + 6, patience);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
        QVERIFY(live.playing());
    }

    // Live pause and rewind: the demuxer cache keeps what was played and reads on while paused, so
    // the player falls behind the live edge, steps back within the buffer, and returns to the edge.
    void pausesAndRewindsALiveChannel() {
        TestPanel demo;
        demo.serveMedia(*TestMedia::folder());
        demo.serveAnyStream();
        QVERIFY(demo.listen());
        MpvPlayer live;
        QSignalSpy errors(&live, &MpvPlayer::errorOccurred);
        wait(live.open(demo.baseUrl() + QStringLiteral("/live/user/pass/1002.m3u8")));
        QTRY_VERIFY_WITH_TIMEOUT(live.position() > 6, patience); // six seconds in the back buffer
        QVERIFY(live.bufferEnd() > live.bufferStart());
        QVERIFY(live.bufferStart() <= live.position() && live.position() <= live.bufferEnd());
        const double atLive = live.behindLive();
        QVERIFY2(atLive < 4, qPrintable(QString::number(atLive)));

        wait(live.setPaused(true));
        const double pausedAt = live.position();
        // the channel goes on while we wait: the buffer's end moves away from the position
        QTRY_VERIFY_WITH_TIMEOUT(live.behindLive() > atLive + 4, patience);
        QVERIFY(qAbs(live.position() - pausedAt) < 0.5);
        QVERIFY(live.paused());

        live.seekBy(-4);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(live.position() - (pausedAt - 4)) < 1.0, patience);
        const double behind = live.behindLive();
        QVERIFY(behind > atLive + 7);
        live.seekBy(-1000); // no further back than the buffer holds
        QTRY_VERIFY_WITH_TIMEOUT(live.position() < pausedAt - 4.5, patience);
        QVERIFY(live.position() >= live.bufferStart());

        live.returnToLive();
        QTRY_VERIFY_WITH_TIMEOUT(!live.paused(), patience);
        QTRY_VERIFY_WITH_TIMEOUT(live.behindLive() < 4, patience);
        const double resumed = live.position();
        QTRY_VERIFY_WITH_TIMEOUT(live.position() > resumed + 1, patience); // and plays on
        // libmpv's null audio output (no sound device here) reports a seek while paused as an
        // "illegal state" of its own; the stream itself must report nothing
        for (const QList<QVariant>& e : errors)
            QVERIFY2(e.value(0).toString().startsWith(QLatin1String("ao/null:")), qPrintable(e.value(0).toString()));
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
        QTest::newRow("header suffix") << "http://host/a.m3u8|User-Agent=Foo%20Bar&Cookie=sid%3Dab12cd34"
                                       << "http://host/a.m3u8|***";
        QTest::newRow("suffix on a panel path") << "http://p.tv/live/ali/s3cret/1.ts|Referer=http://r/"
                                                << "http://p.tv/live/***/***/1.ts|***";
        QTest::newRow("bar in the query is no suffix") << "http://host/a.ts?token=a|b"
                                                       << "http://host/a.ts?token=***";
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
