// SPDX-License-Identifier: GPL-3.0-or-later
#include "storageerror.h"
#include "testsupport.h"
#include "watchprogress.h"

#include <QTest>

using namespace velmor;
using namespace velmor::test;
using std::chrono::seconds;

namespace {
// Checks how watch positions are judged, written as JSON, kept per playlist and turned into a
// "continue watching" row. The stored cases open a PrefsStore on a file under one shared temporary
// folder, load a WatchProgress from it, then save or dismiss entries and wait for the result
// before comparing. Loading a second WatchProgress from the store shows what was really written,
// as opposed to what the first one holds in memory. Entries come from one small builder that takes
// whole seconds and a plain number as the time used for ordering.
ProgressEntry entry(const QString& key, qint64 p, qint64 d, qint64 t,
                    std::optional<qint64> series = std::nullopt) {
    ProgressEntry e;
    e.key = key;
    e.position = seconds(p);
    e.duration = seconds(d);
    e.time = t;
    // The title has letters outside ASCII, so entries built here carry UTF-8 text through the
    // store.
    e.title = QStringLiteral("Başlık ") + key;
    e.seriesId = series;
    return e;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// selection.
QStringList keysOf(const QList<ProgressEntry>& list) {
    QStringList out;
    for (const auto& e : list)
        out << e.key;
    return out;
}
} // namespace

class TestWatchProgress : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    // Qt Test runs all the functions on one object, so the counter goes on across tests and data
    // rows and no folder name is used twice.
    int n_ = 0;
    // Gives a store on a path not used before: the first call yields w1/prefs.jsonl, the second
    // w2/prefs.jsonl. Without this, entries left by one row would be loaded by the next.
    std::shared_ptr<PrefsStore> freshStore() {
        return std::make_shared<PrefsStore>(tmp_.filePath(QStringLiteral("w%1/prefs.jsonl").arg(++n_)));
    }

private Q_SLOTS:
    void derivedValues_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<bool>("resumable");
        // With the row below this pins the lower limit: 29 s is too little to resume, 30 s is
        // enough. A duration of 0 stands for an unknown length and must give fraction 0 and
        // remaining 0, not a division by zero.
        QTest::newRow("29 s") << qint64(29) << qint64(0) << 0.0 << qint64(0) << false;
        QTest::newRow("30 s without a length") << qint64(30) << qint64(0) << 0.0 << qint64(0) << true;
        QTest::newRow("91 %") << qint64(91) << qint64(100) << 0.91 << qint64(9) << true;
        // The upper limit is exclusive: 91 of 100 can be resumed, 92 of 100 cannot, although 8 s
        // are left.
        QTest::newRow("92 % is finished") << qint64(92) << qint64(100) << 0.92 << qint64(8) << false;
        // Values are clamped to the length: 150 of 100 gives 1.0 and 0 s left, not 1.5 and -50.
        QTest::newRow("beyond the end") << qint64(150) << qint64(100) << 1.0 << qint64(0) << false;
        // A negative position counts as the start, so the whole 100 s remain and not 105.
        QTest::newRow("negative position") << qint64(-5) << qint64(100) << 0.0 << qint64(100) << false;
        QTest::newRow("half of a film") << qint64(2700) << qint64(5400) << 0.5 << qint64(2700) << true;
    }
    void derivedValues() {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(double, fraction);
        QFETCH(qint64, remaining);
        QFETCH(bool, resumable);
        const ProgressEntry e = entry(QStringLiteral("m1"), position, duration, 1);
        // QCOMPARE on doubles allows for rounding, so 91/100 need not match 0.91 to the last bit.
        QCOMPARE(e.fraction(), fraction);
        QCOMPARE(e.remaining().count(), remaining);
        QCOMPARE(e.resumable(), resumable);
    }

    // Compares whole texts, so the order of the keys, the escaping and the absence of unset fields
    // are all fixed. Changing any of them changes the stored format and fails here.
    void jsonFormKeyByKey() {
        ProgressEntry e = entry(QStringLiteral("m7"), 120, 5400, 1700000000123);
        e.title = QStringLiteral("Film \"ağ\"");
        // With subtitle, image, series and dismissal unset, their keys su, im, si and x are left
        // out rather than written as null or 0. The quotes in the title are escaped, while ğ stays
        // as plain UTF-8.
        QCOMPARE(
            e.toJson(),
            QByteArray("{\"k\":\"m7\",\"p\":120,\"d\":5400,\"t\":1700000000123,\"ti\":\"Film \\\"ağ\\\"\"}"));
        e.subtitle = QStringLiteral("S01B02");
        e.image = QStringLiteral("http://127.0.0.1/p.jpg");
        e.seriesId = 44;
        e.dismissed = true;
        QCOMPARE(e.toJson(),
                 QByteArray("{\"k\":\"m7\",\"p\":120,\"d\":5400,\"t\":1700000000123,\"ti\":\"Film "
                            "\\\"ağ\\\"\",\"su\":\"S01B02\",\"im\":\"http://127.0.0.1/p.jpg\",\"si\":44,"
                            "\"x\":1}"));
        // parse() reads an array, so the single object is wrapped in brackets first.
        const std::vector<ProgressEntry> back = WatchProgress::parse("[" + e.toJson() + "]");
        QCOMPARE(back.size(), size_t(1));
        QCOMPARE(back[0], e);
    }

    void loadKeepsWhatReadsBeforeAProblem_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("keys");
        const QByteArray a = R"({"k":"a","p":40,"d":100,"t":1,"ti":"A"})";
        // Explicit nulls for su, im and si are accepted as "not set"; b therefore belongs to the
        // expected keys in the rows below.
        const QByteArray b = R"({"k":"b","p":40,"d":100,"t":2,"ti":"B","su":null,"im":null,"si":null})";
        const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("third lacks ti")
            << "[" + a + "," + b + R"(,{"k":"c","p":1,"d":1,"t":3},)" + a + "]" << ab;
        QTest::newRow("position as text")
            << "[" + a + "," + b + R"(,{"k":"c","p":"1","d":1,"t":3,"ti":"C"}])" << ab;
        // Times must be whole numbers: 3.5 makes the element unreadable and is not rounded.
        QTest::newRow("fractional time")
            << "[" + a + "," + b + R"(,{"k":"c","p":1,"d":1,"t":3.5,"ti":"C"}])" << ab;
        QTest::newRow("element not an object") << "[" + a + "," + b + ",7]" << ab;
        QTest::newRow("subtitle of the wrong type")
            << "[" + a + "," + b + R"(,{"k":"c","p":1,"d":1,"t":3,"ti":"C","su":5}])" << ab;
        // The text as a whole is not valid JSON, yet a and b are expected. A reader that parses
        // the full document before looking at its elements would return nothing here.
        QTest::newRow("truncated") << "[" + a + "," + b + R"(,{"k":"c","p":1,"d")" << ab;
        QTest::newRow("not an array") << QByteArray(R"({"k":"a"})") << QStringList{};
        QTest::newRow("not json") << QByteArray("\x01\x02garbage") << QStringList{};
        QTest::newRow("empty text") << QByteArray() << QStringList{};
        // The later values win but the position in the list does not move: a stays ahead of b.
        QTest::newRow("same key twice keeps the first place")
            << "[" + a + "," + b + R"(,{"k":"a","p":50,"d":100,"t":9,"ti":"A2"}])" << ab;
    }
    void loadKeepsWhatReadsBeforeAProblem() {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, keys);
        auto store = freshStore();
        // The text goes in before load(), which takes the entries of playlist 7 from this key.
        store->setText(QStringLiteral("pl.7.progress"), QString::fromUtf8(stored));
        const auto wp = wait(WatchProgress::load(store, 7));
        QStringList got;
        for (const auto& e : wp->entries())
            got << e.key;
        QCOMPARE(got, keys);
        // The row is picked by its name, so renaming the row without changing this literal would
        // silently drop the title check.
        if (QTest::currentDataTag() == QByteArrayLiteral("same key twice keeps the first place"))
            QCOMPARE(wp->entry(QStringLiteral("a"))->title, QStringLiteral("A2"));
        // The next write replaces the text with what was read.
        wait(wp->save(entry(QStringLiteral("z"), 40, 100, 10)));
        // No row contains z, so the count grows by one: two keys become three, an unreadable text
        // becomes one. Had a broken element stayed in front of z, this second load would stop
        // before reaching it.
        const auto again = wait(WatchProgress::load(store, 7));
        QCOMPARE(again->size(), qsizetype(keys.size() + 1));
    }

    void savedEntriesArePerPlaylistAndSurviveARestart() {
        // A fixed path instead of freshStore(), because the same file has to be opened twice.
        const QString file = tmp_.filePath(QStringLiteral("restart/prefs.jsonl"));
        {
            auto wp = wait(WatchProgress::load(std::make_shared<PrefsStore>(file), 7));
            QCOMPARE(wp->storeKey(), QStringLiteral("pl.7.progress"));
            wait(wp->save(entry(QStringLiteral("m1"), 40, 100, 1)));
            wait(wp->save(entry(QStringLiteral("m2"), 50, 100, 2)));
            wait(wp->save(entry(QStringLiteral("m1"), 60, 100, 3))); // same key: new value, same place
        }
        // The store and the progress object of the block above are gone by now, so what is found
        // here came from the file.
        auto store = std::make_shared<PrefsStore>(file);
        const auto wp = wait(WatchProgress::load(store, 7));
        QCOMPARE(wp->size(), qsizetype(2));
        QCOMPARE(wp->entries()[0].key, QStringLiteral("m1"));
        QCOMPARE(wp->entries()[0].position, seconds(60));
        // Playlist 8 shares the file but has its own key, and starts empty.
        QCOMPARE(wait(WatchProgress::load(store, 8))->size(), qsizetype(0));
        const QString stored = *store->text(QStringLiteral("pl.7.progress"));
        // m1 was saved last, with time 3, yet is still written first. The comparison stops before
        // the title text.
        QVERIFY(stored.startsWith(QLatin1String("[{\"k\":\"m1\",\"p\":60,\"d\":100,\"t\":3,\"ti\":")));
    }

    void the401stEntryDropsTheOldestByTime() {
        auto wp = wait(WatchProgress::load(freshStore(), 1));
        // Times are not in map order: the oldest sits in the middle.
        for (int i = 0; i < 400; ++i)
            wait(wp->save(entry(QStringLiteral("m%1").arg(i), 40, 100, i == 200 ? 5 : 1000 + i)));
        // Exactly 400 entries still fit; the drop starts with the next one.
        QCOMPARE(wp->size(), qsizetype(400));
        // The other times run from 1000 to 1399, so m200 with time 5 is the oldest and has to go.
        // Dropping by place in the list would remove m0 instead.
        wait(wp->save(entry(QStringLiteral("new"), 40, 100, 5000)));
        QCOMPARE(wp->size(), qsizetype(400));
        QVERIFY(!wp->entry(QStringLiteral("m200")));
        QVERIFY(wp->entry(QStringLiteral("new")));
        QVERIFY(wp->entry(QStringLiteral("m0")));
        QCOMPARE(wp->entries().back().key, QStringLiteral("new"));
        // Removing m200 moves the entries behind it up by one place; a key lookup that was not
        // adjusted would return m202 here.
        QCOMPARE(wp->entry(QStringLiteral("m201"))->key, QStringLiteral("m201")); // index still right
    }

    void continueWatchingRow_data() {
        QTest::addColumn<QList<ProgressEntry>>("entries");
        QTest::addColumn<QStringList>("row");
        QTest::newRow("newest first")
            << QList<ProgressEntry>{entry(QStringLiteral("m1"), 40, 100, 1),
                                    entry(QStringLiteral("m2"), 40, 100, 3),
                                    entry(QStringLiteral("m3"), 40, 100, 2)}
            << QStringList{QStringLiteral("m2"), QStringLiteral("m3"), QStringLiteral("m1")};
        QTest::newRow("a series shows its newer episode")
            << QList<ProgressEntry>{entry(QStringLiteral("e1"), 40, 100, 1, 9),
                                    entry(QStringLiteral("e2"), 40, 100, 2, 9)}
            << QStringList{QStringLiteral("e2")};
        // The newest episode decides before resumability is looked at: e2 at 95 of 100 is
        // finished, and the row must not fall back to the older e1. Filtering first and grouping
        // afterwards would show e1.
        QTest::newRow("a series whose newest episode is finished is absent")
            << QList<ProgressEntry>{entry(QStringLiteral("e1"), 40, 100, 1, 9),
                                    entry(QStringLiteral("e2"), 95, 100, 2, 9),
                                    entry(QStringLiteral("m1"), 40, 100, 0)}
            << QStringList{QStringLiteral("m1")};
        // One entry fails each limit: 10 s is below 30 s, and 99 of 100 is past 92 %.
        QTest::newRow("not resumable items are absent")
            << QList<ProgressEntry>{entry(QStringLiteral("m1"), 10, 100, 1),
                                    entry(QStringLiteral("m2"), 99, 100, 2)}
            << QStringList{};
        QList<ProgressEntry> many;
        for (int i = 0; i < 25; ++i)
            many << entry(QStringLiteral("m%1").arg(i), 40, 100, i);
        QStringList newest20;
        // Times equal the index, so the newest 20 of 25 are m24 down to m5, and m4 to m0 fall off.
        for (int i = 24; i >= 5; --i)
            newest20 << QStringLiteral("m%1").arg(i);
        QTest::newRow("at most 20") << many << newest20;
    }
    void continueWatchingRow() {
        QFETCH(QList<ProgressEntry>, entries);
        QFETCH(QStringList, row);
        auto wp = wait(WatchProgress::load(freshStore(), 1));
        for (const auto& e : entries)
            wait(wp->save(e));
        QCOMPARE(keysOf(wp->continueWatching()), row);
    }

    void dismissingKeepsTheEntries() {
        auto store = freshStore();
        auto wp = wait(WatchProgress::load(store, 1));
        wait(wp->save(entry(QStringLiteral("e1"), 40, 100, 1, 9)));
        wait(wp->save(entry(QStringLiteral("e2"), 40, 100, 2, 9)));
        wait(wp->save(entry(QStringLiteral("m1"), 40, 100, 3)));
        wait(wp->save(entry(QStringLiteral("m2"), 40, 100, 4)));
        // One episode dismisses its whole series.
        wait(wp->dismiss(entry(QStringLiteral("e1"), 0, 0, 0, 9)));
        QCOMPARE(keysOf(wp->continueWatching()), (QStringList{QStringLiteral("m2"), QStringLiteral("m1")}));
        // e1 was passed in, but the flag reached e2 through the shared series 9.
        QVERIFY(wp->entry(QStringLiteral("e2"))->dismissed);
        QVERIFY(!wp->entry(QStringLiteral("m1"))->dismissed);
        // m2 has no series, so the dismissal stays with this one entry; m1, which has none either,
        // must remain.
        wait(wp->dismiss(entry(QStringLiteral("m2"), 0, 0, 0)));
        QCOMPARE(keysOf(wp->continueWatching()), QStringList{QStringLiteral("m1")});

        wait(wp->dismissAll());
        QVERIFY(wp->continueWatching().isEmpty());
        // Looking up a series ignores dismissal, so e2 is still found as its newest episode.
        QCOMPARE(wp->lastOfSeries(9)->key, QStringLiteral("e2"));
        // The entries handed to dismiss() had position 0; stored positions must not be overwritten
        // by such values.
        QCOMPARE(wp->entry(QStringLiteral("m1"))->position, seconds(40));
        QVERIFY(!wp->lastOfSeries(10));
        // Dismissal is stored: "x":1 after a restart.
        const auto again = wait(WatchProgress::load(store, 1));
        // A new object on the same store reads the flags back from the text.
        QVERIFY(again->continueWatching().isEmpty());
        QVERIFY(again->entry(QStringLiteral("m2"))->dismissed);
        QVERIFY(store->text(QStringLiteral("pl.1.progress"))->contains(QLatin1String("\"x\":1")));
    }

    void lastOfSeriesPrefersTheNewestThenTheFirst() {
        auto wp = wait(WatchProgress::load(freshStore(), 1));
        wait(wp->save(entry(QStringLiteral("e1"), 40, 100, 5, 9)));
        wait(wp->save(entry(QStringLiteral("e2"), 40, 100, 7, 9)));
        wait(wp->save(entry(QStringLiteral("e3"), 40, 100, 7, 9)));
        wait(wp->save(entry(QStringLiteral("e4"), 40, 100, 6, 9)));
        // e2 and e3 tie at time 7 and the earlier place wins, so the search may replace its
        // candidate only for a strictly newer time. e4 was saved last but is older, which rules
        // out simply taking the last one.
        QCOMPARE(wp->lastOfSeries(9)->key, QStringLiteral("e2"));
    }

    void failedWriteReachesTheCaller() {
        const QString dir = tmp_.filePath(QStringLiteral("broken"));
        auto store = std::make_shared<PrefsStore>(dir + QStringLiteral("/prefs.jsonl"));
        auto wp = wait(WatchProgress::load(store, 1));
        // The folder is replaced by a plain file of the same name, so prefs.jsonl can no longer be
        // created below it and the write has to fail.
        QVERIFY(QDir(dir).removeRecursively());
        QVERIFY(writeAll(dir, "not a folder"));
        QVERIFY_THROWS_EXCEPTION(StorageError, wait(wp->save(entry(QStringLiteral("m1"), 40, 100, 1))));
        QVERIFY(wp->entry(QStringLiteral("m1"))); // kept in memory
        // m1 is still in memory and not dismissed, so there is a change to write and the second
        // failure is reported too.
        QVERIFY_THROWS_EXCEPTION(StorageError, wait(wp->dismissAll()));
        QVERIFY(QFile::remove(dir));
    }
};

// Runs with a core application only: an event loop is there for the waits, and no display is
// needed.
QTEST_GUILESS_MAIN(TestWatchProgress)
#include "tst_watchprogress.moc"
