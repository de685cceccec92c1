// SPDX-License-Identifier: GPL-3.0-or-later
// Playback against the real backend, a loopback panel serving generated live channels, and real
// libmpv (no sound device).
#include "stateharness.h"

#include "catchup.h"

#include "mpvvideoitem.h"
#include "videostage.h"
#include "playback.h"
#include "testmedia.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>
#include <clocale>

using namespace velmor;
using namespace velmor::test;
using namespace velmor::testing;

namespace {
// Milliseconds, the ceiling for waits on the backend, the network and decoding. The QTRY macros
// return as soon as their condition holds, so it is no expected duration.
constexpr int patience = 20000;
// Short enough for the tests, long enough for a loopback channel to show its picture.
constexpr auto quickCheck = std::chrono::milliseconds(600);

// The caller picks how long playback waits for a picture after an engine error; the limit for a
// start is fixed at 3 s, and a test that needs less overwrites it. All other options keep their
// defaults.
Playback::Options withWait(std::chrono::milliseconds wait) {
    Playback::Options o;
    o.pictureWait = wait;
    o.startLimit = std::chrono::seconds(3);
    return o;
}
} // namespace

// Backend, panel, device and state are shared by all tests, and each test makes its own Playback
// on top. Tests that change the playlist or the account boot a device and state of their own, so
// the shared catalogue stays at its three channels. Channels come either from that catalogue or
// from channel(), whose stream id selects how the panel behaves. wait() finishes an asynchronous
// call, but the picture comes later and is polled for.
class tst_Playback : public QObject {
    Q_OBJECT

    BackendProcess backend_;
    TestPanel panel_;
    Device device_;
    // Declared last, so it is destroyed before the device it was booted from and before the panel
    // and backend it talks to.
    std::unique_ptr<AppState> state_;

    // Builds a channel that need not be in the catalogue: 404 gives "x404" and an address ending
    // in /live/user/pass/404.m3u8. Every call returns a new object, so tests using it compare ids
    // or addresses, while catalogue channels can be compared by pointer.
    Ptr<Channel> channel(qint64 streamId) const {
        return std::make_shared<const Channel>(
            QStringLiteral("x%1").arg(streamId), streamId, QStringLiteral("Kanal %1").arg(streamId),
            std::optional<QString>(), QStringLiteral("1"),
            QStringLiteral("%1/live/user/pass/%2.m3u8").arg(panel_.baseUrl()).arg(streamId), streamId);
    }
    // Keeps the order given, which is the order that steps follow; {103, 101} stays that way
    // round.
    Playback::Channels channels(std::initializer_list<qint64> ids) const {
        Playback::Channels out;
        for (qint64 id : ids)
            out.append(channel(id));
        return out;
    }
    QStringList ids(const Playback::Channels& list) const {
        QStringList out;
        for (const auto& c : list)
            out.append(c->id());
        return out;
    }
    // The width is 0 before a picture has come and again after a stop, so this tells a visible
    // picture from an address that is merely open.
    static bool showsPicture(const Playback& p) { return p.player()->videoWidth() > 0; }

private Q_SLOTS:
    void initTestCase() {
        // libmpv needs the C numeric locale to create a core, and Qt's application object has
        // already taken over the user's locale by now.
        std::setlocale(LC_NUMERIC, "C");
        QString why;
        const auto media = TestMedia::folder(&why);
        QVERIFY2(media, qPrintable(why));
        panel_.serveMedia(*media);
        QVERIFY(panel_.listen());
        QVERIFY2(backend_.start(), qPrintable(backend_.startError()));
        // The state gets the backend's address here, so the backend must be running; the playlist
        // in turn needs the panel to be listening.
        state_ = device_.boot(backend_.baseUrl());
        wait(state_->addPlaylist(panelFields(QStringLiteral("Panel"), panel_.baseUrl(), "user", "pass")));
        QTRY_VERIFY_WITH_TIMEOUT(state_->phase() == Phase::ready && !state_->loading(), patience);
        // The tests index the catalogue from 0 to 2, so a different size has to fail here and not
        // inside them.
        QCOMPARE(state_->catalog().items.size(), 3);
    }

    void cleanupTestCase() {
        // The state goes while backend and panel still run. The wait after it lets the cores of
        // all past players finish before the process ends.
        state_.reset();
        QVERIFY(MpvCore::waitForShutdowns(patience));
    }

    // The panel's own channels, played through their catalogue addresses, stepped both ways.
    void playsAndStepsAcrossTheEnds() {
        Playback playback(state_.get());
        const Playback::Channels list = state_->catalog().items;
        QSignalSpy changed(&playback, &Playback::changed);
        wait(playback.play(list[0], list));
        QCOMPARE(playback.current(), list[0]);
        QVERIFY(changed.count() >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(playback), patience);
        // The address carries the user name and password given with the playlist, so it was built
        // from the account and not by channel().
        QVERIFY(playback.player()->url().endsWith(QLatin1String("/live/user/pass/101.m3u8")));

        // Each pair is a step and the index it must reach from the index before, starting at 0.
        // Positions wrap modulo 3: 1 + 4 = 5 gives 2, and 2 - 5 = -3 gives 0. The step from 0 to
        // -1 must give 2, which the plain C++ remainder would not.
        const QList<std::pair<int, int>> steps = {{+1, 1}, {+1, 2}, {+1, 0}, {-1, 2},
                                                  {-1, 1}, {+4, 2}, {-5, 0}};
        for (const auto& [delta, expected] : steps) {
            const Ptr<Channel> now = wait(playback.step(delta));
            QCOMPARE(now, list[expected]);
            QCOMPARE(playback.current(), list[expected]);
            // The address is compared without polling: it must already be set when the step's
            // result arrives, even if the picture is still to come.
            QCOMPARE(playback.player()->url(), list[expected]->url());
        }
        QCOMPARE(playback.stepList().size(), 3); // the list stays
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(playback), patience);
        QVERIFY(!playback.error());
    }

    // A past programme from the panel's archive (tv_archive, three days): its start in the address,
    // the archive's media playing, then the channel live again.
    void playsAPastProgrammeFromTheArchive() {
        panel_.serveArchive();
        Playback playback(state_.get());
        const Playback::Channels list = state_->catalog().items;
        // The first catalogue channel has an archive; the second serves below as the one that must
        // be refused.
        const Ptr<Channel> archived = list[0], plain = list[1];
        QCOMPARE(archived->catchup(), CatchupKind::xc);
        QCOMPARE(archived->catchupDays(), 3);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Start and stop lie on full hours. At 14:20 UTC this gives 09:00 to 10:00, which is over
        // already and well within the three days.
        const qint64 start = now - now % 3600 - 5 * 3600, stop = start + 3600;
        QVERIFY(wait(playback.playCatchup(archived, start, stop)));
        // The 60 is the programme's length in minutes, from stop - start = 3600 s.
        QVERIFY2(playback.player()->url().contains(QLatin1String("/timeshift/user/pass/60/")),
                 qPrintable(playback.player()->url()));
        QCOMPARE(playback.archiveMap().value("start").toLongLong(), start);
        QCOMPARE(playback.archiveMap().value("stop").toLongLong(), stop);
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(playback), patience);
        QVERIFY(panel_.archiveStarts().contains(start));
        // The panel's archive pictures alternate by the hour counted from the epoch: start 36000
        // is hour 10, even, so picture a. A request for the right picture shows that the right
        // hour was played and not its neighbour.
        const QString picture = (start / 3600) % 2 == 0 ? "/archive-segment/a/" : "/archive-segment/b/";
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(panel_.requests().cbegin(), panel_.requests().cend(),
                                             [&](const auto& r) { return r.path.startsWith(picture); }),
                                 patience);
        // A position past one second shows that the media is running, beyond having been opened.
        QTRY_VERIFY_WITH_TIMEOUT(playback.player()->position() > 1, patience);

        // out of the archive's reach, or a channel without one: nothing changes
        QVERIFY(!wait(playback.playCatchup(archived, now - 4 * 86400, now - 4 * 86400 + 3600)));
        QVERIFY(!wait(playback.playCatchup(plain, start, stop)));
        QCOMPARE(playback.current(), archived);
        QVERIFY(!playback.archiveMap().isEmpty());

        // Playing the current channel again normally leaves the stream alone. With a past
        // programme on, it must reopen the live address instead.
        wait(playback.play(archived)); // the same channel live again
        QVERIFY(playback.archiveMap().isEmpty());
        QCOMPARE(playback.player()->url(), archived->url());
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(playback), patience);
        QVERIFY(!playback.error());
    }

    // At the end of a past programme the next one of the stored guide follows from the archive; after
    // the last one before now, the channel plays live.
    void theNextProgrammeFollows() {
        panel_.serveArchive();
        // Three seconds of media stand for an hour's programme, so its end comes soon enough to
        // watch what follows. The panel is shared, so the value is set back at the end.
        panel_.setArchiveSeconds(3);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The guide is built from the same now as the hours below, so its programmes and the
        // expected starts fit together.
        panel_.setGuide(TestPanel::guideXml(now));
        wait(state_->loadGuide());
        QVERIFY(state_->guide());
        const Ptr<Channel> archived = state_->catalog().items[0];
        QVERIFY(state_->guide()->has(*archived));
        Playback playback(state_.get());
        const qint64 hour = now - now % 3600;
        // The shared panel still holds the requests of earlier tests; counting from here leaves
        // them out.
        const qint64 before = panel_.archiveStarts().size();
        QVERIFY(wait(playback.playCatchup(archived, hour - 2 * 3600, hour - 3600)));
        // two hours back: that one, then the one an hour back, then the one on air from its start (the
        // player may ask for one playlist more than once)
        const auto asked = [&] {
            // Drops only repeats that follow each other: a, a, b becomes a, b, while a, b, a
            // stays, so a jump back to an earlier programme would still show.
            QList<qint64> out;
            for (const qint64 s : panel_.archiveStarts().mid(before))
                if (out.isEmpty() || out.last() != s) out.append(s);
            return out;
        };
        QTRY_VERIFY_WITH_TIMEOUT(asked().size() >= 3, patience);
        QCOMPARE(asked().mid(0, 3), (QList<qint64>{hour - 2 * 3600, hour - 3600, hour}));
        QCOMPARE(playback.archiveMap().value("start").toLongLong(), hour);
        // the one on air ends at the next hour, after now: then the channel plays live
        QTRY_VERIFY_WITH_TIMEOUT(playback.archiveMap().isEmpty(), patience);
        QCOMPARE(playback.player()->url(), archived->url());
        QVERIFY(!playback.error());
        panel_.setArchiveSeconds(60);
    }

    // What QML calls: channels by id from the catalogue, the list by ids.
    void playsByIdForTheScreens() {
        Playback playback(state_.get());
        const Playback::Channels list = state_->catalog().items;
        // The unknown id stands in the list on purpose: it must be dropped without moving the
        // others, or the step back below would land elsewhere.
        playback.playChannel(list[1]->id(), {list[0]->id(), list[1]->id(), list[2]->id(), "unknown"});
        QCOMPARE(playback.currentId(), list[1]->id());
        QCOMPARE(playback.stepList(), list); // unknown ids are left out
        QCOMPARE(playback.currentMap().value("name").toString(), list[1]->displayName());
        playback.stepBy(-1);
        QCOMPARE(playback.currentId(), list[0]->id());
        // These calls hand back nothing to wait on. The current id changes at once, but the
        // player's address has to be polled for.
        QTRY_COMPARE_WITH_TIMEOUT(playback.player()->url(), list[0]->url(), patience);
        // An unknown id is ignored as a whole: the channel on screen stays.
        playback.playChannel("unknown");
        QCOMPARE(playback.currentId(), list[0]->id());
        playback.stopPlayback();
        QTRY_VERIFY_WITH_TIMEOUT(playback.currentId().isEmpty() && playback.currentMap().isEmpty(), patience);
        QVERIFY(qobject_cast<VideoStage*>(playback.videoObject()));
    }

    // The results are those of counting from position -1. A step of +1 gives 0, the first channel;
    // a step of -1 gives -2, which wraps to 1 in a list of three, so x102.
    void stepsFromAChannelOutsideTheList_data() {
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("expected");
        QTest::newRow("+1 gives the first") << +1 << "x101";
        QTest::newRow("-1 gives the second-to-last") << -1 << "x102";
    }
    void stepsFromAChannelOutsideTheList() {
        QFETCH(int, delta);
        QFETCH(QString, expected);
        Playback playback(state_.get());
        wait(playback.play(channel(101), channels({101, 102, 103})));
        wait(playback.play(channel(TestStreams::audioOnly))); // the list stays, the channel is not in it
        QCOMPARE(ids(playback.stepList()), QStringList({"x101", "x102", "x103"}));
        const Ptr<Channel> now = wait(playback.step(delta));
        QVERIFY(now);
        QCOMPARE(now->id(), expected);
    }

    // An empty result says that the step did nothing. Three states are tried: nothing played yet,
    // a channel without a list, and a list whose channel was stopped.
    void stepsNowhereWithoutAListOrAChannel() {
        Playback playback(state_.get());
        QVERIFY(!wait(playback.step(+1)));
        wait(playback.play(channel(101)));
        QVERIFY(!wait(playback.step(+1))); // no list
        QCOMPARE(playback.current()->id(), QStringLiteral("x101"));
        // The channel is already current, so this call only gives it a list; the refusal after
        // stop() is then due to the missing channel alone.
        wait(playback.play(channel(101), channels({101, 102})));
        wait(playback.stop());
        QVERIFY(!playback.current());
        QVERIFY(!wait(playback.step(-1))); // no channel
        QVERIFY(!playback.current());
        // The current channel is gone as soon as stop() is done, but the player drops its picture
        // a little later.
        QTRY_COMPARE_WITH_TIMEOUT(playback.player()->videoWidth(), 0, patience);
    }

    void playingTheCurrentChannelAgainOnlyReplacesTheList() {
        Playback playback(state_.get());
        wait(playback.play(channel(101), channels({101, 102})));
        // The first start must be over before the spies are set up, or its late signals would be
        // counted as a reopening.
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(playback), patience);
        QSignalSpy opened(playback.player(), &MpvPlayer::urlChanged);
        QSignalSpy started(playback.player(), &MpvPlayer::playbackStarted);
        QSignalSpy changed(&playback, &Playback::changed);
        wait(playback.play(channel(101), channels({103, 101})));
        QCOMPARE(ids(playback.stepList()), QStringList({"x103", "x101"}));
        QCOMPARE(opened.count(), 0);
        QCOMPARE(changed.count(), 0);
        // retry reopens the same channel
        wait(playback.retry());
        // The address is the same as before and the signal still comes, so this spy counts
        // openings, not differing addresses.
        QCOMPARE(opened.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(started.count() == 1, patience);
        QCOMPARE(playback.current()->id(), QStringLiteral("x101"));
    }

    // Channels whose picture never comes end with the failure text; a retry or another channel
    // clears it, stop keeps it.
    void wordsAChannelWithoutPicture_data() {
        QTest::addColumn<qint64>("stream");
        QTest::newRow("not there (404)") << qint64(404);
        // Here no media comes, so the failure has to be found by a time limit instead of waiting
        // for the stream to end by itself.
        QTest::newRow("segments never arrive") << qint64(TestStreams::noPicture);
    }
    void wordsAChannelWithoutPicture() {
        QFETCH(qint64, stream);
        Playback playback(state_.get(), withWait(quickCheck));
        wait(playback.play(channel(stream)));
        QTRY_COMPARE_WITH_TIMEOUT(playback.errorText(), Playback::failedMessage, patience);
        QVERIFY(playback.hasError());
        QCOMPARE(playback.player()->videoWidth(), 0);
        wait(playback.stop());
        QCOMPARE(playback.errorText(), Playback::failedMessage); // stop keeps the text
        wait(playback.play(channel(stream)));
        // Checked without polling: the old text must be gone once play() is done, although this
        // channel is going to fail again.
        QVERIFY(!playback.error()); // playing clears it
        QTRY_COMPARE_WITH_TIMEOUT(playback.errorText(), Playback::failedMessage, patience);
        wait(playback.play(channel(102)));
        QVERIFY(!playback.error());
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(playback), patience);
        // Twice the wait, so a check left over from the failed channel would have run out by now
        // and put its failure on this one.
        QTest::qWait(int(quickCheck.count()) * 2);
        QVERIFY(!playback.error());
    }

    // A channel that shows its picture and then breaks: the picture goes, the failure is shown.
    void wordsAChannelThatBreaks() {
        // An earlier picture does not excuse the channel: the check has to look at whether there
        // is a picture now, not whether there ever was one.
        Playback playback(state_.get(), withWait(quickCheck));
        wait(playback.play(channel(TestStreams::failing)));
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(playback), patience);
        QVERIFY(!playback.error());
        QTRY_COMPARE_WITH_TIMEOUT(playback.errorText(), Playback::failedMessage, patience);
    }

    // An audio output that cannot open (no sound server) while a channel starts: it costs the
    // sound, not the channel; the picture comes in time and nothing is shown.
    void aPictureInTimeLeavesNoFailure() {
        // The PulseAudio client library reads this variable when it connects, so it has to be set
        // before the player opens its output. The path leads to no socket, so the connection
        // fails.
        qputenv("PULSE_SERVER", "unix:/nonexistent/velmor-no-sound");
        // The wait is long here so that the picture has time to arrive inside it.
        Playback::Options options = withWait(std::chrono::seconds(3));
        options.player.audioOutput = QStringLiteral("pulse");
        Playback playback(state_.get(), options);
        QSignalSpy errors(playback.player(), &MpvPlayer::errorOccurred);
        bool shown = false;
        // Notes a failure at every change. The final check alone would miss one that was shown
        // briefly and then cleared.
        connect(&playback, &Playback::changed, this, [&] { shown = shown || playback.hasError(); });
        wait(playback.play(channel(102)));
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(playback), patience);
        // While a check is pending the failure could still come, so the verdict waits until it is
        // settled.
        QTRY_VERIFY_WITH_TIMEOUT(!playback.pictureCheckPending(), patience);
        QVERIFY(!playback.error());
        QVERIFY(!shown);
        QVERIFY(errors.isEmpty()); // the failed audio output is no error of the player
    }

    // A channel whose segments come late: the failure shows, then the picture takes it away.
    void aLatePictureClearsTheFailure() {
        // Both limits are shorter than the delay of this channel's segments, so the failure must
        // show first and the picture come after it.
        Playback::Options options = withWait(std::chrono::milliseconds(300));
        options.startLimit = std::chrono::seconds(1);
        Playback playback(state_.get(), options);
        QSignalSpy changed(&playback, &Playback::changed);
        wait(playback.play(channel(TestStreams::late)));
        QTRY_COMPARE_WITH_TIMEOUT(playback.errorText(), Playback::failedMessage, patience);
        QCOMPARE(playback.player()->videoWidth(), 0);
        // From here on only the change made by the picture counts, and there must be exactly one.
        changed.clear();
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(playback), patience);
        QVERIFY(!playback.error());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(playback.current()->id(), QStringLiteral("x107"));
    }

    // Each engine error restarts the wait: two errors 2 s apart give one check, a full wait after
    // the second.
    void twoErrorsGiveOneCheck() {
        // The numbers keep two outcomes apart. With the second error about 2 s after the first, a
        // wait that was not restarted would end some 3 s after the second error; a restarted one
        // takes the full 5 s.
        const auto pictureWait = std::chrono::milliseconds(5000);
        Playback playback(state_.get(), withWait(pictureWait));
        QSignalSpy errors(playback.player(), &MpvPlayer::errorOccurred);
        QSignalSpy changed(&playback, &Playback::changed);
        wait(playback.play(channel(404)));
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), patience);
        QTest::qWait(2000);
        QVERIFY(!playback.error());
        // A second engine error for the same current channel: libmpv fails the address again.
        const qsizetype before = errors.count();
        // Opened on the player directly, past Playback: play() would begin a new attempt and clear
        // its state, while here only a further error for the same channel is wanted.
        playback.player()->openUrl(channel(404)->url());
        QTRY_VERIFY_WITH_TIMEOUT(errors.count() > before, patience);
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        changed.clear();
        QTRY_VERIFY_WITH_TIMEOUT(playback.hasError(), patience);
        // The 100 ms are slack for polling: the clock starts when the test notices the second
        // error, slightly after the wait began.
        QVERIFY2(
            sinceSecond.elapsed() >= pictureWait.count() - 100,
            qPrintable(QStringLiteral("checked %1 ms after the second error").arg(sinceSecond.elapsed())));
        // One change in all: the first error's wait must not bring a second report of its own.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(playback.current()->id(), QStringLiteral("x404"));
    }

    // The counterpart of the next test: a changed state alone is no reason to stop. The signal is
    // first raised by hand with nothing altered, then by a setting that leaves the active playlist
    // in place.
    void leavesPlaybackAloneWhileThePlaylistStays() {
        Playback playback(state_.get());
        wait(playback.play(channel(101), channels({101, 102})));
        // A change of the application state that keeps the ready playlist.
        Q_EMIT state_->changed();
        state_->setShowAdult(!state_->showAdult());
        QCOMPARE(playback.current()->id(), QStringLiteral("x101"));
        QCOMPARE(playback.stepList().size(), 2);
    }

    void anotherPlaylistStopsPlaybackAndEmptiesTheList() {
        // Adding and selecting playlists would alter the shared state, so this test boots its own.
        auto device = std::make_unique<Device>();
        auto state = device->boot(backend_.baseUrl());
        wait(state->addPlaylist(panelFields(QStringLiteral("Bir"), panel_.baseUrl(), "user", "pass")));
        // Both playlists use the same panel and account, so neither address nor login tells them
        // apart, only the playlist itself.
        wait(state->addPlaylist(panelFields(QStringLiteral("İki"), panel_.baseUrl(), "user", "pass")));
        QTRY_VERIFY_WITH_TIMEOUT(state->phase() == Phase::ready && !state->loading(), patience);
        Playback playback(state.get());
        wait(playback.play(channel(101), channels({101, 102})));
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(playback), patience);
        // Which of the two is active after adding them is not assumed; the one whose id differs
        // from the active playlist's is taken.
        const PlaylistSource other =
            state->playlists()[0].id == state->active()->id ? state->playlists()[1] : state->playlists()[0];
        wait(state->selectPlaylist(other));
        // Channel and list must be gone as soon as the selection is done, so no step can reach
        // into the old playlist; only the player's picture may take longer.
        QVERIFY(!playback.current());
        QVERIFY(playback.stepList().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(playback.player()->videoWidth(), 0, patience);
        QVERIFY(!wait(playback.step(+1)));
    }

    void wordsTheFailureOfAnExpiredAccount() {
        TestPanel expired;
        // The login itself succeeds (auth is 1) and only the status says that the account has run
        // out, so the playlist can still be added.
        expired.setAction(QString(),
                          QByteArray(R"({"user_info":{"username":"user","auth":1,"status":"Expired",
            "exp_date":"1600000000","active_cons":"0","max_connections":"1"}})"));
        QVERIFY(expired.listen());
        Device device;
        auto state = device.boot(backend_.baseUrl());
        wait(state->addPlaylist(panelFields(QStringLiteral("Eski"), expired.baseUrl(), "user", "pass")));
        // The account's state must be known before playing, since the failure text depends on it:
        // the same missing channel gives the general message in the other tests.
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading() && state->listAccountExpired(), patience);
        Playback playback(state.get(), withWait(quickCheck));
        wait(playback.play(channel(404)));
        QTRY_COMPARE_WITH_TIMEOUT(playback.errorText(), Playback::expiredMessage, patience);
    }

    // A provider that answers 403 unless the player sends its list's User-Agent and Referer: each
    // way a list writes them, loaded through the state and played through libmpv.
    void sendsTheListsHeadersInEachForm_data() {
        QTest::addColumn<QString>("entry"); // %1: the stream address
        QTest::addColumn<QString>("header"); // the #EXTM3U line
        QTest::addColumn<bool>("plays");
        QTest::newRow("no headers: refused") << "#EXTINF:-1,K\n%1" << "#EXTM3U" << false;
        QTest::newRow("address suffix")
            << "#EXTINF:-1,K\n%1|User-Agent=Foo%20Bar&Referer=http%3A%2F%2Fsite%2F" << "#EXTM3U" << true;
        QTest::newRow("suffix, plain referrer")
            << "#EXTINF:-1,K\n%1|User-Agent=Foo%20Bar&Referer=http://site/" << "#EXTM3U" << true;
        QTest::newRow("extvlcopt")
            << "#EXTINF:-1,K\n#EXTVLCOPT:http-user-agent=Foo Bar\n#EXTVLCOPT:http-referrer=http://site/\n%1"
            << "#EXTM3U" << true;
        // The two headers come from two different lines and have to be merged. The cookie is
        // extra; the gate does not look at it.
        QTest::newRow("exthttp and extvlcopt")
            << "#EXTINF:-1,K\n#EXTHTTP:{\"user-agent\":\"Foo Bar\",\"cookie\":\"s=1\"}\n"
               "#EXTVLCOPT:http-referrer=http://site/\n%1"
            << "#EXTM3U" << true;
        QTest::newRow("extinf attributes")
            << "#EXTINF:-1 user-agent=\"Foo Bar\" referrer=\"http://site/\",K\n%1" << "#EXTM3U" << true;
        QTest::newRow("list-wide default")
            << "#EXTINF:-1,K\n%1" << "#EXTM3U user-agent=\"Foo Bar\" referrer=\"http://site/\"" << true;
        // Defaults apply to each header on its own: the agent comes from the list's first line and
        // the referrer from the entry.
        QTest::newRow("list-wide agent, referrer of the entry")
            << "#EXTINF:-1,K\n#EXTVLCOPT:http-referrer=http://site/\n%1" << "#EXTM3U user-agent=\"Foo Bar\""
            << true;
        // The entry's own agent wins over the default, so the server sees "Other" and refuses,
        // although the list's first line would have passed.
        QTest::newRow("entry's wrong agent over a right default")
            << "#EXTINF:-1 user-agent=\"Other\",K\n%1"
            << "#EXTM3U user-agent=\"Foo Bar\" referrer=\"http://site/\"" << false;
    }
    void sendsTheListsHeadersInEachForm() {
        QFETCH(QString, entry);
        QFETCH(QString, header);
        QFETCH(bool, plays);
        QString why;
        const auto media = TestMedia::folder(&why);
        QVERIFY2(media, qPrintable(why));
        TestPanel gated;
        gated.serveMedia(*media);
        // Only the stream paths ask for the headers. The list itself passes without them, so a
        // refusal can only hit playback.
        gated.setGate([](const TestPanel::Request& r) {
            if (!r.path.startsWith(QLatin1String("/live/"))) return true;
            return r.header("user-agent") == "Foo Bar" && r.header("referer") == "http://site/";
        });
        QVERIFY(gated.listen());
        const QString address = gated.baseUrl() + QStringLiteral("/live/user/pass/101.m3u8");
        // arg() fills only the lowest-numbered marker. So %1 becomes the address, while %20, %3A
        // and %2F, which look like markers too, stay for the list's parser; a second arg() call
        // would damage them.
        const QByteArray list = (header + QLatin1Char('\n') + entry.arg(address) + QLatin1Char('\n')).toUtf8();
        gated.setPath(QStringLiteral("/list.m3u"), TestPanel::Reply{200, list, "audio/x-mpegurl"});
        Device device;
        auto state = device.boot(backend_.baseUrl());
        wait(state->addPlaylist(m3uFields(QStringLiteral("Liste"), gated.baseUrl() + QStringLiteral("/list.m3u"))));
        QTRY_VERIFY_WITH_TIMEOUT(state->phase() == Phase::ready && !state->loading(), patience);
        QCOMPARE(state->catalog().items.size(), 1);
        Playback playback(state.get(), withWait(quickCheck));
        wait(playback.play(state->catalog().items[0]));
        if (plays) {
            QTRY_VERIFY_WITH_TIMEOUT(showsPicture(playback), patience);
            QVERIFY(!playback.error());
            qsizetype segments = 0;
            for (const auto& r : gated.requests()) {
                if (!r.path.startsWith(QLatin1String("/live/"))) continue;
                QVERIFY2(!r.path.contains(QLatin1Char('|')) && !r.path.contains(QLatin1String("User-Agent")),
                         qPrintable(r.path)); // the suffix is never part of the address
                // Adds 1 for a segment and 0 for a playlist, since the comparison gives a bool.
                segments += r.path.endsWith(QLatin1String(".ts"));
            }
            QVERIFY(segments >= 1); // the segments carried the headers too, or they would have failed
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(playback.errorText(), Playback::failedMessage, patience);
            QVERIFY(!showsPicture(playback));
        }
    }

    // Addresses as lists write them, which a strict reading refused: each reaches the server.
    void playsAddressesAsListsWriteThem_data() {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("seenPath");
        QTest::newRow("raw space") << "/odd/a b.mkv" << "/odd/a b.mkv";
        QTest::newRow("bar in the query") << "/odd/q.mkv?token=a|b" << "/odd/q.mkv";
        // The odd character stands in the query, which the recorded path leaves out, so the row
        // expects the bare file.
        QTest::newRow("caret in the query") << "/odd/q.mkv?a=^b" << "/odd/q.mkv";
        QTest::newRow("lone percent") << "/odd/%zz.mkv" << "";
        QTest::newRow("non-ASCII") << "/odd/kanal-ç.mkv" << "/odd/kanal-ç.mkv";
    }
    void playsAddressesAsListsWriteThem() {
        QFETCH(QString, tail);
        QFETCH(QString, seenPath);
        QString why;
        const auto media = TestMedia::folder(&why);
        QVERIFY2(media, qPrintable(why));
        QFile movie(TestMedia::moviePath(*media));
        QVERIFY(movie.open(QIODevice::ReadOnly));
        const QByteArray body = movie.readAll();
        TestPanel host;
        // The handler holds its own copy of the movie, so it does not depend on the file or the
        // local variable. It answers only paths under /odd/ and returns nothing for the others.
        host.setHandler([body](const QString& path, const QUrlQuery&) -> std::optional<TestPanel::Reply> {
            if (!path.startsWith(QLatin1String("/odd/"))) return std::nullopt;
            return TestPanel::Reply{200, body, "video/x-matroska"};
        });
        QVERIFY(host.listen());
        Playback playback(state_.get(), withWait(quickCheck));
        const auto odd = std::make_shared<const Channel>(QStringLiteral("m1"), 1, QStringLiteral("Tuhaf"),
                                                         std::optional<QString>(), QStringLiteral("g"),
                                                         host.baseUrl() + tail);
        wait(playback.play(odd));
        // An address that the player refuses sets its error at once, as the next test shows. None
        // here means that it was taken as written.
        QCOMPARE(playback.player()->error(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(playback), patience);
        QVERIFY(!host.requests().isEmpty());
        // Only rows that name a path have it compared; for the others it is enough that a request
        // arrived.
        if (!seenPath.isEmpty()) QCOMPARE(host.requests().first().path, seenPath);
    }

    // The refusal shows at two levels: the player has its own text as soon as play() is done,
    // while Playback reports its general failure only after the picture check.
    void refusesAnAddressOfTheWrongScheme() {
        Playback playback(state_.get(), withWait(quickCheck));
        const auto local = std::make_shared<const Channel>(QStringLiteral("m1"), 1, QStringLiteral("Yerel"),
                                                           std::optional<QString>(), QStringLiteral("g"),
                                                           QStringLiteral("file:///etc/passwd"));
        wait(playback.play(local));
        QCOMPARE(playback.player()->error(), QStringLiteral("Bu adres açılamaz"));
        QTRY_COMPARE_WITH_TIMEOUT(playback.errorText(), Playback::failedMessage, patience);
    }

    void appliesTheTrackPreferencesBeforeEachChannel() {
        Playback playback(state_.get());
        // Both preferences are stored before play(), because they are handed to the player when a
        // channel starts.
        wait(state_->setAudioLang(QStringLiteral("tr")));
        wait(state_->setSubtitleLang(QStringLiteral("off")));
        wait(playback.play(channel(101)));
        // One language code becomes a list of spellings, since streams name the same language in
        // different ways; mpv takes the first one that matches a track.
        QTRY_COMPARE_WITH_TIMEOUT(playback.player()->trackProperty("alang"),
                                  QStringLiteral("tur,tr,tr-TR,turkish,Türkçe"), patience);
        // In mpv, sid=no selects no subtitle track.
        QTRY_COMPARE_WITH_TIMEOUT(playback.player()->trackProperty("sid"), QStringLiteral("no"), patience);
        wait(state_->setAudioLang(QStringLiteral("auto")));
        wait(state_->setSubtitleLang(QStringLiteral("auto")));
        wait(playback.step(0)); // no list: nothing
        // It has to be another channel: playing the current one again would not reopen it, and the
        // new preferences would not be applied.
        wait(playback.play(channel(102)));
        // With "auto" the earlier language list must be taken out of the player again, or the last
        // choice would go on deciding the track.
        QTRY_COMPARE_WITH_TIMEOUT(playback.player()->trackProperty("alang"), QString(), patience);
    }

    void disposalEndsThePlayerAndTheNotifications() {
        auto playback = std::make_unique<Playback>(state_.get(), withWait(quickCheck));
        VideoStage* video = playback->video();
        QCOMPARE(playback->video(), video); // one stage, made once
        QCOMPARE(playback->videoItem()->player(), playback->player());
        QCOMPARE(video->shown(), playback->videoItem());
        // A channel that fails, so that without the disposal a picture check and a change would
        // still follow.
        wait(playback->play(channel(404)));
        QSignalSpy changed(playback.get(), &Playback::changed);
        playback->dispose();
        // After dispose() the player object is still there to be asked; it goes with the Playback.
        QVERIFY(playback->player()->disposed());
        QVERIFY(!playback->pictureCheckPending());
        // Longer than the check takes, so one that was still armed would have fired and been
        // counted.
        QTest::qWait(int(quickCheck.count()) * 2);
        QCOMPARE(changed.count(), 0);
        wait(playback->play(channel(101))); // ignored
        // The current channel is still the one from before the disposal: dispose() does not clear
        // it, and the late play() does not replace it.
        QVERIFY(playback->current()->id() == QStringLiteral("x404"));
    }
};

QTEST_MAIN(tst_Playback)
#include "tst_playback.moc"
