// SPDX-License-Identifier: GPL-3.0-or-later
#include "vodplayerviewmodel.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmor;
using namespace velmor::ui;
using std::chrono::seconds;

namespace {

// Builds ids as season * 100 + episode, so season 2 episode 5 gets "205" and its progress key
// below is "e205". The resume and playlist tests depend on this numbering and on there being three
// seasons of five episodes.
SeriesInfo threeSeasons() {
    SeriesInfo info;
    for (int s = 1; s <= 3; ++s) {
        QList<Episode> eps;
        for (int e = 1; e <= 5; ++e) {
            Episode ep;
            ep.id = QString::number(s * 100 + e);
            ep.season = s;
            ep.episodeNum = e;
            ep.title = QStringLiteral("Bölüm %1").arg(e);
            eps.append(ep);
        }
        info.episodes.append({s, eps});
    }
    return info;
}

// The key doubles as the title and the time is a fixed 1, so tests vary just the key, position and
// length, the last two in whole seconds.
ProgressEntry entry(const QString& key, int pos, int dur) {
    ProgressEntry e;
    e.key = key;
    e.position = seconds(pos);
    e.duration = seconds(dur);
    e.time = 1;
    e.title = key;
    return e;
}

// The key is the last part of the URL, which lets a test tell from the first argument of
// openRequested which item was opened. An empty subtitle is passed on as nullopt, not as an empty
// string.
VodItemRequest item(const QString& key, const QString& subtitle = {}) {
    return VodItemRequest{key,
                          QStringLiteral("http://127.0.0.1/") + key,
                          QStringLiteral("Dizi"),
                          subtitle.isEmpty() ? std::nullopt : std::optional<QString>(subtitle),
                          std::nullopt,
                          7};
}

// A model wired to a list of saves and the requests it makes.
struct Rig {
    // Must stay declared above the spies: members are initialised in declaration order, and each
    // spy takes the address of this model.
    VodPlayerViewModel m;
    // Log of the save calls in order, each with its notify flag. Tests may clear it without losing
    // what is in stored.
    QList<std::pair<ProgressEntry, bool>> saves;
    QHash<QString, ProgressEntry> stored;
    QSignalSpy opens{&m, &VodPlayerViewModel::openRequested};
    QSignalSpy closes{&m, &VodPlayerViewModel::closeRequested};
    QSignalSpy seeks{&m, &VodPlayerViewModel::seekRequested};
    QSignalSpy toggles{&m, &VodPlayerViewModel::togglePlayRequested};
    Rig(QList<VodItemRequest> items, int start) {
        // A save goes both to the log and to stored, so a later progressOf call sees what the
        // model wrote earlier. The lambdas capture this, so a Rig has to stay where it was
        // constructed.
        m.save = [this](const ProgressEntry& e, bool notify) {
            saves.append({e, notify});
            stored.insert(e.key, e);
        };
        m.progressOf = [this](const QString& key) -> std::optional<ProgressEntry> {
            if (stored.contains(key)) return stored.value(key);
            return std::nullopt;
        };
        // Shortened timings keep the timer tests quick. The countdown test needs this: it counts
        // down from 8 inside a QTRY_COMPARE, which gives up after 5 s by default, so one-second
        // ticks would time out.
        m.setTimings(20, 40, 60);
        m.setItems(std::move(items), seconds(start));
        // Runs last, once the hooks, timings and items are in place. The spies are already
        // connected by then, so the first openRequested is recorded and tests can read it as
        // opens.at(0).
        m.begin();
    }
    QList<qint64> savedPositions() const {
        QList<qint64> out;
        for (const auto& s : saves)
            out.append(s.first.position.count());
        return out;
    }
};

} // namespace

class TestVodPlayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A position of -1 stands for no stored entry. In the resumable row 5400 - 1200 leaves 4200 s,
    // which is 1 h 10 min; in the watched row 5000 of 5400 is about 93 %, so the label returns to
    // a plain start.
    void movieLabels_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << -1 << 0 << "İzle";
        QTest::newRow("20 s is not resumable") << 20 << 5400 << "İzle";
        QTest::newRow("resumable") << 1200 << 5400 << "Devam et · 1 sa 10 dk kaldı";
        QTest::newRow("watched") << 5000 << 5400 << "İzle";
        // With an unknown length the remaining time shows as 0 and the entry still counts as
        // resumable, since no watched share can be worked out.
        QTest::newRow("no length") << 40 << 0 << "Devam et · 0 sn kaldı";
    }
    void movieLabels() {
        QFETCH(int, position);
        QFETCH(int, duration);
        QFETCH(QString, label);
        const auto e =
            position < 0 ? std::nullopt : std::optional(entry(QStringLiteral("m1"), position, duration));
        QCOMPARE(VodResume::moviePlayLabel(e), label);
    }

    void seriesResume_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("start");
        QTest::newRow("nothing watched") << "" << 0 << 0 << "S01B01 izle" << 0;
        QTest::newRow("stopped inside S01B03") << "e103" << 600 << 2400 << "S01B03 devam et" << 600;
        // 2280 of 2400 is 95 %, which counts as watched, so the offer moves on to the next episode
        // and starts it at 0 instead of at the stored position.
        QTest::newRow("S01B03 at 95 %") << "e103" << 2280 << 2400 << "S01B04 izle" << 0;
        // The next episode may lie in the next season: after e105 comes S02B01.
        QTest::newRow("end of season 1") << "e105" << 2400 << 2400 << "S02B01 izle" << 0;
        // With nothing after e305 the offer wraps round to the very first episode.
        QTest::newRow("end of the series") << "e305" << 2390 << 2400 << "S01B01 izle" << 0;
        // No episode has the id 999, so the stored entry is ignored and its 600 s are not carried
        // over to the first episode.
        QTest::newRow("episode gone") << "e999" << 600 << 2400 << "S01B01 izle" << 0;
        QTest::newRow("under 30 s") << "e202" << 20 << 2400 << "S02B03 izle" << 0;
    }
    void seriesResume() {
        QFETCH(QString, key);
        QFETCH(int, position);
        QFETCH(int, duration);
        QFETCH(QString, label);
        QFETCH(int, start);
        const auto last = key.isEmpty() ? std::nullopt : std::optional(entry(key, position, duration));
        const auto r = VodResume::forSeries(threeSeasons(), last);
        // A failed QVERIFY returns from the test, so the dereferences below are not reached
        // without a result.
        QVERIFY(r);
        QCOMPARE(r->label, label);
        QCOMPARE(r->start.count(), start);
        // A series without episodes gives no result, whether or not there is a stored entry.
        QVERIFY(!VodResume::forSeries(SeriesInfo{}, last));
    }

    void playListFromAnEpisode() {
        const SeriesInfo info = threeSeasons();
        const Series series(7, QStringLiteral("Kuzey (2020)"), QStringLiteral("http://img/7.jpg"), 8.0,
                            std::nullopt, std::nullopt, std::nullopt, QStringLiteral("1"));
        // The index is zero-based, so [4] is the fifth episode of season 2. The callback supplies
        // the URL for each episode, here "u" plus its id.
        const auto list = VodResume::playListFrom(
            info, series, info.episodesOf(2)[4], [](const Episode& e) { return QStringLiteral("u") + e.id; });
        // One episode left in season 2 plus five in season 3 makes six; earlier episodes are left
        // out.
        QCOMPARE(list.size(), 6); // S02B05, then season 3
        QCOMPARE(list.first().key, QStringLiteral("e205"));
        QCOMPARE(list.first().subtitle, QStringLiteral("S02B05 · Bölüm 5"));
        // The year in brackets is dropped from the series name for the player title.
        QCOMPARE(list.first().title, QStringLiteral("Kuzey"));
        QCOMPARE(list.first().seriesId, 7);
        QCOMPARE(list.last().url, QStringLiteral("u305"));
        // A length of 0 means not watched, however large the position is.
        QVERIFY(!VodResume::watched(entry(QStringLiteral("e1"), 100, 0)));
        QVERIFY(VodResume::watched(entry(QStringLiteral("e1"), 92, 100)));
    }

    // Resuming at 1 200 s: nothing is saved before the player is near it, then every 10 s, and at
    // once after a rewind.
    void saveSchedule() {
        Rig r({item(QStringLiteral("m1"))}, 1200);
        QCOMPARE(r.opens.at(0).at(1).toDouble(), 1200.0);
        r.m.onDuration(5400);
        // 1196 is still 4 s short of the resume point and does not count as reached, while 1197
        // below, 3 s short, does.
        for (const double p : {0.0, 0.5, 100.0, 1196.0})
            r.m.onPosition(p);
        QVERIFY(!r.m.startReached());
        QCOMPARE(r.saves.size(), 0);
        // The 10 s interval runs from the resume point, not from the first position near it:
        // counted from 1197 a save would be due at 1207, yet 1209.9 still writes nothing.
        for (const double p : {1197.0, 1205.0, 1209.9})
            r.m.onPosition(p);
        QVERIFY(r.m.startReached());
        QCOMPARE(r.saves.size(), 0);
        // 1210 is 10 s past the start and is saved, 1215 is just 5 s later and is skipped, and
        // 1220.4 is due again and stored as 1220.
        r.m.onPosition(1210);
        r.m.onPosition(1215);
        r.m.onPosition(1220.4);
        QCOMPARE(r.savedPositions(), (QList<qint64>{1210, 1220}));
        QVERIFY(!r.saves[0].second); // periodic saves do not make other screens rebuild
        QCOMPARE(r.saves[0].first.duration.count(), 5400);
        QVERIFY(r.m.key(Qt::Key_AudioRewind, false));
        // The key press itself only requests a seek, 30 s back from the last reported 1220.4. The
        // save follows when the player reports the new position.
        QCOMPARE(r.seeks.last().at(0).toDouble(), 1190.4);
        r.m.onPosition(1190.4);
        QCOMPARE(r.savedPositions().last(), 1190);
        r.m.close();
        // Closing writes a final save with the notify flag set, unlike the periodic ones.
        QCOMPARE(r.saves.last().second, true);
        QCOMPARE(r.closes.count(), 1);
    }

    // onDuration is not called here, so the length stays unknown. Neither 50 s of progress nor
    // closing may then write an entry, and the slider keeps a maximum of 1 while disabled.
    void withoutLengthNothingIsSaved() {
        Rig r({item(QStringLiteral("m1"))}, 0);
        r.m.onPosition(50);
        r.m.onPosition(100);
        r.m.close();
        QCOMPARE(r.saves.size(), 0);
        QCOMPARE(r.m.remainingText(), QStringLiteral("--:--"));
        QVERIFY(!r.m.sliderEnabled());
        QCOMPARE(r.m.sliderMax(), 1.0);
    }

    // A failed resume: the panel waits to see whether a picture comes, saving stops while it shows,
    // and "Tekrar dene" reopens at the stored point rather than at the 0 the player reported.
    void failedResume() {
        Rig r({item(QStringLiteral("m1"))}, 1200);
        r.m.onDuration(5400);
        r.m.onPosition(0);
        r.m.onError(QStringLiteral("loading failed"));
        // The text is still empty right after the error because the panel appears only after a
        // delay, hence the QTRY_COMPARE that follows.
        QCOMPARE(r.m.errorText(), QString());
        QTRY_COMPARE(r.m.errorText(), QStringLiteral("Video açılamadı"));
        r.m.close(); // would write 0 over 1 200 without the guards
        QCOMPARE(r.saves.size(), 0);

        Rig again({item(QStringLiteral("m1"))}, 1200);
        again.m.onDuration(5400);
        again.m.onError(QStringLiteral("x"));
        QTRY_VERIFY(!again.m.errorText().isEmpty());
        QVERIFY(again.m.key(Qt::Key_Return, false)); // Enter on the panel retries
        QCOMPARE(again.opens.size(), 2);
        QCOMPARE(again.opens.last().at(1).toDouble(), 1200.0);
        QCOMPARE(again.m.errorText(), QString());

        // An error while a picture shows never opens the panel; a picture removes a shown one.
        Rig shown({item(QStringLiteral("m1"))}, 0);
        // This hook selects the longer message about the expired list; the two rigs above leave it
        // unset and get the short one.
        shown.m.listExpired = [] { return true; };
        shown.m.onVideoWidth(640);
        shown.m.onError(QStringLiteral("glitch"));
        // A fixed wait is needed to show that nothing happens: QTRY_COMPARE against an empty text
        // would succeed at once, before a delayed panel could appear.
        QTest::qWait(120);
        QCOMPARE(shown.m.errorText(), QString());
        // Width 0 means there is no picture any more, so the next error may open the panel again.
        shown.m.onVideoWidth(0);
        shown.m.onError(QStringLiteral("gone"));
        QTRY_COMPARE(
            shown.m.errorText(),
            QStringLiteral("Video açılamadı: liste hesabının süresi dolmuş. Liste sağlayıcınla görüş."));
        shown.m.onVideoWidth(640);
        QCOMPARE(shown.m.errorText(), QString());
    }

    // The end of an episode: stored as watched, the countdown runs down to the next one, which
    // starts at its own resume point; the last one closes the player.
    void countdown() {
        Rig r({item(QStringLiteral("e1"), QStringLiteral("S01B01 · A")),
               item(QStringLiteral("e2"), QStringLiteral("S01B02 · B"))},
              0);
        r.stored.insert(QStringLiteral("e2"), entry(QStringLiteral("e2"), 300, 2400));
        r.m.onDuration(2400);
        r.m.onPosition(2398);
        // Drops whatever the position report logged, so the size check below counts just the save
        // made on completion.
        r.saves.clear();
        // Connected before onCompleted so that the first change, to 8, is counted too.
        QSignalSpy ticks(&r.m, &VodPlayerViewModel::countdownChanged);
        r.m.onCompleted();
        QCOMPARE(r.saves.size(), 1);
        // The full length is stored, not the last reported 2398.
        QCOMPARE(r.saves[0].first.position.count(), 2400);
        QVERIFY(r.saves[0].second);
        QCOMPARE(r.m.countdown(), 8);
        QCOMPARE(r.m.countdownText(), QStringLiteral("Sonraki bölüm 8 sn"));
        QCOMPARE(r.m.nextSubtitle(), QStringLiteral("S01B02 · B"));
        QVERIFY(r.m.controlsVisible());
        // Play-pause during the countdown only toggles; the countdown goes on.
        QVERIFY(r.m.key(Qt::Key_MediaTogglePlayPause, false));
        QCOMPARE(r.toggles.count(), 1);
        QTRY_COMPARE(r.m.index(), 1);
        QCOMPARE(ticks.count(), 1 + 7 + 1); // 8, then 7…1, then none
        QCOMPARE(r.opens.last().at(0).toString(), QStringLiteral("http://127.0.0.1/e2"));
        QCOMPARE(r.opens.last().at(1).toDouble(), 300.0);
        QCOMPARE(r.m.countdown(), -1);
        r.m.onDuration(2400);
        r.m.onPosition(2400);
        // There is no item after e2, so completion closes the player instead of starting a
        // countdown, and the stored 300 is replaced by the full 2400.
        r.m.onCompleted();
        QCOMPARE(r.closes.count(), 1);
        QCOMPARE(r.stored.value(QStringLiteral("e2")).position.count(), 2400);
    }

    void enterStartsTheNextAtOnce() {
        Rig r({item(QStringLiteral("e1")), item(QStringLiteral("e2"))}, 0);
        r.m.onDuration(100);
        r.m.onCompleted();
        // No event loop runs between completion and this key, so the index change comes from Enter
        // and not from the countdown. Nothing is stored for e2, so it opens at 0.
        QVERIFY(r.m.key(Qt::Key_Enter, false));
        QCOMPARE(r.m.index(), 1);
        QCOMPARE(r.opens.last().at(1).toDouble(), 0.0);
        // "İptal" keeps the finished item.
        Rig c({item(QStringLiteral("e1")), item(QStringLiteral("e2"))}, 0);
        c.m.onDuration(100);
        c.m.onCompleted();
        c.m.cancelCountdown();
        QTest::qWait(250);
        QCOMPARE(c.m.index(), 0);
    }

    // The rows start at 100 s of 120 s. Arrow keys move 10 s and the media seek keys 30 s, and
    // both also act on auto-repeat; Enter and Escape report a held key as unhandled.
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<double>("seekTo"); // -1: no seek
        QTest::addColumn<int>("toggles");
        QTest::newRow("right") << int(Qt::Key_Right) << false << true << 110.0 << 0;
        QTest::newRow("right held") << int(Qt::Key_Right) << true << true << 110.0 << 0;
        QTest::newRow("left held") << int(Qt::Key_Left) << true << true << 90.0 << 0;
        // 100 + 30 would be 130, so the request is cut to the length of 120.
        QTest::newRow("fast-forward stops at the end")
            << int(Qt::Key_AudioForward) << true << true << 120.0 << 0;
        QTest::newRow("rewind") << int(Qt::Key_AudioRewind) << false << true << 70.0 << 0;
        QTest::newRow("enter") << int(Qt::Key_Return) << false << true << -1.0 << 1;
        QTest::newRow("enter held") << int(Qt::Key_Return) << true << false << -1.0 << 0;
        QTest::newRow("media play") << int(Qt::Key_MediaPlay) << false << true << -1.0 << 1;
        QTest::newRow("escape held") << int(Qt::Key_Escape) << true << false << -1.0 << 0;
        QTest::newRow("letter") << int(Qt::Key_A) << false << false << -1.0 << 0;
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(bool, repeat);
        QFETCH(bool, handled);
        QFETCH(double, seekTo);
        QFETCH(int, toggles);
        Rig r({item(QStringLiteral("m1"))}, 0);
        r.m.onDuration(120);
        r.m.onPosition(100);
        QCOMPARE(r.m.key(key, repeat), handled);
        QCOMPARE(r.seeks.isEmpty() ? -1.0 : r.seeks.last().at(0).toDouble(), seekTo);
        QCOMPARE(r.toggles.count(), toggles);
        // Seeking clamps to the length; a double tap seeks by the half it lands on.
        r.m.doubleTap(10, 100);
        QCOMPARE(r.seeks.last().at(0).toDouble(), 90.0);
        r.m.seekBy(500);
        QCOMPARE(r.seeks.last().at(0).toDouble(), 120.0);
    }
};

// No GUI application is created; the event loop of the core application is enough for the timers
// the waits rely on.
QTEST_GUILESS_MAIN(TestVodPlayer)
#include "tst_vodplayer.moc"
