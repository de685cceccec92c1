// SPDX-License-Identifier: GPL-3.0-or-later
#include "guide.h"
#include "guidefile.h"
#include "guideloader.h"
#include "m3uparser.h"
#include "xmltvreader.h"

#include <QTemporaryDir>
#include <QTest>

using namespace velmor;

namespace {

// 2027-01-02 00:00 UTC
constexpr qint64 day0 = 1798848000;
// Seconds in an hour. Times here are Unix seconds, so day0 + 2 * H is 02:00 UTC.
constexpr qint64 H = 3600;

// Formats in UTC, which is what makes the fixed +0000 behind it true.
QByteArray stamp(qint64 t) {
    return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
}
// Without a stop the attribute is left out altogether, which is how the tests ask for a programme
// with an open end. The title is inserted unescaped, so it must not contain & or <. It is repeated
// in the description, which lets queries() check that field as well.
QByteArray prog(const char* channel, qint64 start, std::optional<qint64> stop, const char* title) {
    QByteArray s = "<programme channel=\"" + QByteArray(channel) + "\" start=\"" + stamp(start) + "\"";
    if (stop) s += " stop=\"" + stamp(*stop) + "\"";
    return s + "><title>" + title + "</title><desc>" + title + " hakkında</desc><category>Film</category></programme>\n";
}

// Sends the XML through the real path: the reader hands what it parses to the writer, and the
// result is read back from disk. The order matters: finish() ends the input before commit() closes
// the store, and only then can the file be opened. now serves as the time of the fetch. The result
// can be null, so callers check it.
std::shared_ptr<const GuideFile> store(const QString& path, const QByteArray& body, qint64 now) {
    GuideWriter w(path, now);
    XmltvReader r(w);
    r.feed("<tv>" + body + "</tv>");
    r.finish();
    w.commit(now);
    return GuideFile::open(path);
}

// Writes times as whole minutes from day0, so 02:00 to 03:00 becomes "120-180" and a failing
// comparison can be read at a glance.
QStringList titles(const QList<Programme>& ps) {
    QStringList out;
    for (const Programme& p : ps)
        out << QStringLiteral("%1 %2-%3").arg(p.title).arg((p.start - day0) / 60).arg((p.stop - day0) / 60);
    return out;
}

} // namespace

// Follows a guide from XML to its stored file and on to the questions a player asks of it. rules
// and queries look at the file itself, staleness at when to fetch it again, and matching and
// guideApi at the link between playlist channels and guide channels. All files lie in one
// temporary directory, removed together with the test object.
class TestGuideStore : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Slots share the directory, so each uses a name of its own. The rows of one slot write over
    // the same file in turn.
    QString path(const char* name) { return dir.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    // What is stored of one channel's programmes, as "title startMinute-stopMinute" from day0.
    void rules_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("stored");
        // B is listed first but starts an hour later, so the listed order must not survive.
        QTest::newRow("sorted by start") << prog("a", day0 + 2 * H, day0 + 3 * H, "B") + prog("a", day0 + H, day0 + 2 * H, "A")
                                         << QStringList{"A 60-120", "B 120-180"};
        // A has no stop and runs until B begins, at minute 60.
        QTest::newRow("missing stop takes the next start")
            << prog("a", day0, std::nullopt, "A") + prog("a", day0 + H, day0 + 2 * H, "B") << QStringList{"A 0-60", "B 60-120"};
        // B has no stop and no successor to take one from.
        QTest::newRow("the last one without stop is dropped")
            << prog("a", day0, day0 + H, "A") + prog("a", day0 + H, std::nullopt, "B") << QStringList{"A 0-60"};
        // A would run to minute 120, but B starts at 60 and takes over there.
        QTest::newRow("overlap cuts the earlier one")
            << prog("a", day0, day0 + 2 * H, "A") + prog("a", day0 + H, day0 + 3 * H, "B") << QStringList{"A 0-60", "B 60-180"};
        QTest::newRow("same start: the later-listed one stays")
            << prog("a", day0, day0 + H, "A") + prog("a", day0, day0 + H, "A2") << QStringList{"A2 0-60"};
        QTest::newRow("stop before start is dropped") << prog("a", day0 + H, day0, "A") << QStringList{};
        // Over for almost ten days at the time of storing. The window asked for in rules() goes 30
        // days back, so its absence means it was not stored, not that it was left out of the
        // answer.
        QTest::newRow("long over is pruned")
            << prog("a", day0 - 10 * 24 * H, day0 - 10 * 24 * H + H, "old") + prog("a", day0, day0 + H, "A")
            << QStringList{"A 0-60"};
        QTest::newRow("other channels apart")
            << prog("b", day0, day0 + H, "X") + prog("a", day0 + H, day0 + 2 * H, "A") << QStringList{"A 60-120"};
    }
    void rules() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, stored);
        const auto g = store(path("rules.guide"), body, day0);
        QVERIFY(g);
        // The window is far wider than any row needs, so the comparison shows all that was stored
        // for the channel.
        QCOMPARE(titles(g->programmes(g->channelById("a"), day0 - 30 * 24 * H, day0 + 30 * 24 * H)), stored);
    }

    // Each title is the number of its half hour, so a title tells the time: 22 starts at 22 * 30 =
    // 660 minutes, 11:00.
    void queries() {
        QByteArray body;
        // Numbers 20 and 21 are left out, which makes the gap and leaves 48 - 2 = 46 programmes.
        for (int i = 0; i < 48; ++i) // half-hour programmes over a day, a gap at 10:00-11:00
            if (i != 20 && i != 21) body += prog("a", day0 + i * 1800, day0 + (i + 1) * 1800, QByteArray::number(i).constData());
        const auto g = store(path("q.guide"), body, day0);
        const int a = g->channelById("a");
        QVERIFY(a >= 0);
        // An unknown id gives -1, hence the check above that a is a real index before it is used.
        QCOMPARE(g->channelById("none"), -1);
        QCOMPARE(g->programmesOf(a), 46);
        // The window opens at 01:00:10, yet number 2 is included because it is still running then.
        // Number 4 starts exactly at the window's end, 02:00, and is not.
        QCOMPARE(titles(g->programmes(a, day0 + 3600 + 10, day0 + 7200)), (QStringList{"2 60-90", "3 90-120"}));
        QCOMPARE(g->at(a, day0 + 1800)->title, QStringLiteral("1")); // a start belongs to its programme
        QCOMPARE(g->at(a, day0 + 1799)->title, QStringLiteral("0"));
        QVERIFY(!g->at(a, day0 + 10 * H + 5)); // the gap
        // One second before the first programme there is nothing either.
        QVERIFY(!g->at(a, day0 - 1));
        // Asked from inside the gap, from() goes on to the next programmes, two at most, where
        // at() finds none.
        QCOMPARE(titles(g->from(a, day0 + 10 * H + 5, 2)), (QStringList{"22 660-690", "23 690-720"}));
        const Programme p = *g->at(a, day0);
        QCOMPARE(p.description, QStringLiteral("0 hakkında"));
        QCOMPARE(p.categories, QStringList{"Film"});
        // The bounds span the whole store: from the start of number 0 to the end of number 47, 24
        // hours later.
        QCOMPARE(g->firstStart(), day0);
        QCOMPARE(g->lastStop(), day0 + 24 * H);
        QCOMPARE(g->fetchedAt(), day0);
    }

    // A file that cannot be used opens as null, the same as one that does not exist, so a caller
    // has a single case to handle.
    void reopensAfterRestartAndRefusesDamage() {
        const QString p = path("restart.guide");
        // Lets go of the returned GuideFile, so what is read next comes from a fresh opening of
        // the file.
        store(p, prog("a", day0, day0 + H, "A"), day0).reset();
        const auto again = GuideFile::open(p);
        QVERIFY(again);
        QCOMPARE(again->at(again->channelById("a"), day0)->title, QStringLiteral("A"));
        // damaged files are as if never stored
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray all = f.readAll();
        // The beginning of the file remains as written; opening has to notice that the end is
        // missing.
        f.resize(all.size() - 10);
        f.close();
        QVERIFY(!GuideFile::open(p));
        // Now the content is of another kind altogether, under the same name.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<tv></tv>");
        f.close();
        QVERIFY(!GuideFile::open(p));
        QVERIFY(!GuideFile::open(path("missing.guide")));
        // No partial file may be left beside the finished one.
        QVERIFY(!QFile::exists(p + ".part"));
    }

    // When a stored guide is read again: its age, and the addresses it came from (without their
    // queries, where a panel's export carries the password).
    void staleness_data() {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("stale");
        // The same two addresses that staleness() commits with the file.
        const QStringList same{"http://p/xmltv.php?username=u&password=1", "http://g/e.xml.gz"};
        QTest::newRow("fresh") << same << qint64(3600) << false;
        QTest::newRow("just under 12 hours") << same << qint64(12 * 3600 - 1) << false;
        // The limit itself counts as stale: 43200 s is, 43199 s is not.
        QTest::newRow("12 hours") << same << qint64(12 * 3600) << true;
        // The fetch time lies two hours ahead of now, as after a clock was set back. Its age means
        // nothing, so the guide is read again.
        QTest::newRow("from the future") << same << qint64(-2 * 3600) << true;
        // The query alone differs, and queries are not part of the comparison.
        QTest::newRow("another password") << QStringList{"http://p/xmltv.php?username=u&password=2", "http://g/e.xml.gz"}
                                          << qint64(60) << false;
        QTest::newRow("an address added") << (same + QStringList{"http://x/y.xml"}) << qint64(60) << true;
        QTest::newRow("an address changed") << QStringList{same[0], "http://g/other.xml.gz"} << qint64(60) << true;
    }
    void staleness() {
        QFETCH(QStringList, urls);
        QFETCH(qint64, age);
        QFETCH(bool, stale);
        const QString p = path("stale.guide");
        {
            // Written out instead of calling store(), because commit() is given the key of the
            // source addresses here. The block ends writer and reader before the file is opened.
            GuideWriter w(p, day0);
            XmltvReader r(w);
            r.feed("<tv>" + prog("a", day0, day0 + H, "A") + "</tv>");
            r.finish();
            w.commit(day0, GuideFile::sourcesKey({"http://p/xmltv.php?username=u&password=1", "http://g/e.xml.gz"}));
        }
        const auto file = GuideFile::open(p);
        QVERIFY(file);
        const GuideLoader loader(nullptr, dir.path());
        QCOMPARE(loader.isStale(file.get(), day0 + age, urls), stale);
        // With no stored file the answer is stale, whatever the addresses.
        QVERIFY(loader.isStale(nullptr, day0, urls));
    }

    // Catalog channels to guide channels: guide id first, then the clean name folded as search folds it.
    void matching_data() {
        QTest::addColumn<QByteArray>("extinf");
        QTest::addColumn<QString>("title"); // the programme found at day0, "" for none
        // No display name is "Whatever", so the id alone can have found it.
        QTest::newRow("tvg-id") << QByteArray(R"(#EXTINF:-1 tvg-id="trt1.tr",Whatever)") << "trt";
        // Neither the id in capitals nor the name "Nothing" fits; ids are compared exactly, unlike
        // names.
        QTest::newRow("tvg-id letter case counts") << QByteArray(R"(#EXTINF:-1 tvg-id="TRT1.TR",Nothing)") << "";
        // The country prefix, the quality suffix and the letter case all have to go before this
        // equals "Kanal D".
        QTest::newRow("folded name") << QByteArray("#EXTINF:-1,TR: KANAL D HD") << "kanal d";
        QTest::newRow("folded name, Turkish letters") << QByteArray("#EXTINF:-1,Show TV Türkiye") << "show";
        QTest::newRow("second display name") << QByteArray("#EXTINF:-1,Star") << "star";
        // An id that the guide does not know must not block the match by name.
        QTest::newRow("unknown id falls back to the name")
            << QByteArray(R"(#EXTINF:-1 tvg-id="nope",Kanal D)") << "kanal d";
        QTest::newRow("no match") << QByteArray("#EXTINF:-1,Başka Kanal") << "";
        // The guide lists this channel, but without programmes it counts as no match.
        QTest::newRow("name of a channel without programmes")
            << QByteArray("#EXTINF:-1,Boş Kanal") << "";
    }
    void matching() {
        QFETCH(QByteArray, extinf);
        QFETCH(QString, title);
        static std::shared_ptr<const GuideFile> file;
        // The guide is built for the first row and reused by the others, which differ in the
        // playlist line alone. Being static, it outlives the single run.
        if (!file) {
            const QByteArray channels = R"(
                <channel id="trt1.tr"><display-name>TRT 1</display-name></channel>
                <channel id="kanald.tr"><display-name>Kanal D</display-name></channel>
                <channel id="show.tr"><display-name>SHOW TV TURKIYE</display-name></channel>
                <channel id="star.tr"><display-name>Star TV</display-name><display-name>Star</display-name></channel>
                <channel id="bos.tr"><display-name>Boş Kanal</display-name></channel>)";
            // Each programme is titled after its channel, so the title found says which channel
            // was matched.
            file = store(path("match.guide"),
                         channels + prog("trt1.tr", day0, day0 + H, "trt") + prog("kanald.tr", day0, day0 + H, "kanal d") +
                             prog("show.tr", day0, day0 + H, "show") + prog("star.tr", day0, day0 + H, "star"),
                         day0);
        }
        const auto catalog = std::make_shared<const ChannelCatalog>(
            M3uParser::parse(QString::fromUtf8("#EXTM3U\n" + extinf + "\nhttp://s/1.ts\n")));
        QCOMPARE(catalog->items.size(), 1);
        const auto guide = Guide::make(file, catalog);
        const Channel& c = *catalog->items[0];
        // has() and programmeAt() must agree: a channel is said to have a guide just when a
        // programme is found at day0.
        QCOMPARE(guide->has(c), !title.isEmpty());
        const auto p = guide->programmeAt(c, day0, day0);
        QCOMPARE(p ? p->title : QString(), title);
    }

    void guideApi() {
        QByteArray body;
        // Hourly programmes for seven days, from three days before day0 to four days after it, 168
        // in all.
        for (int d = -3; d < 4; ++d)
            for (int h = 0; h < 24; ++h)
                body += prog("a", day0 + d * 24 * H + h * H, day0 + d * 24 * H + (h + 1) * H, "p");
        const auto file = store(path("api.guide"), body, day0);
        const auto catalog = std::make_shared<const ChannelCatalog>(M3uParser::parse(QStringLiteral(
            "#EXTM3U url-tvg=\"http://g/1.xml, http://g/2.xml.gz\" x-tvg-url=\"http://g/1.xml\"\n"
            "#EXTINF:-1 tvg-id=\"a\" catchup=\"shift\" catchup-days=\"2\",A\nhttp://s/a.ts\n"
            "#EXTINF:-1 tvg-id=\"a\",B\nhttp://s/b.ts\n")));
        // Both header attributes are read: the first holds two addresses split by a comma, and the
        // one named again in the second is kept once.
        QCOMPARE(catalog->guideUrls, (QStringList{"http://g/1.xml", "http://g/2.xml.gz"}));
        const auto guide = Guide::make(file, catalog);
        // Counts playlist channels, not guide channels: A and B share the id "a" and both count.
        QCOMPARE(guide->matched(), 2);
        const Channel& archived = *catalog->items[0];
        const Channel& plain = *catalog->items[1];
        const qint64 now = day0 + 12 * H + 600; // 12:10
        const auto nn = guide->nowNext(archived, now);
        QVERIFY(nn.now && nn.next);
        QCOMPARE(nn.now->start, day0 + 12 * H);
        QCOMPARE(nn.next->start, day0 + 13 * H);
        QVERIFY(nn.now->catchup);   // on air: may be watched from its start
        QVERIFY(!nn.next->catchup); // not yet
        // B has the same programmes but no catch-up attribute, so the mark depends on the channel
        // as well as on the time.
        QVERIFY(!guide->nowNext(plain, now).now->catchup);
        // Reaches a day further back than the two-day archive, so some programmes must come back
        // unmarked.
        const auto range = guide->programmes(archived, now - 3 * 24 * H, now, now);
        qsizetype inArchive = 0;
        for (const Programme& p : range)
            inArchive += p.catchup;
        // Two days before 12:10 is 12:10. The programme begun at 12:00 that day is ten minutes too
        // old, so the marked ones run from 13:00 then to 12:00 today, 48 in all.
        QCOMPARE(inArchive, 2 * 24); // those begun within two days back, the one on air included
        QCOMPARE(guide->days(archived, now).back, 2);
        // The last programme ends four days after day0, which leaves three days after today.
        QCOMPARE(guide->days(archived, now).forward, 3);
        // Days back come from the channel's archive, not from the stored programmes, which do go
        // back three days.
        QCOMPARE(guide->days(plain, now).back, 0);
        // Four entries at most come back here, starting with the programme on air.
        QCOMPARE(guide->shortGuide(plain, now).size(), 4);
        QCOMPARE(guide->shortGuide(plain, now).first().start.toSecsSinceEpoch(), day0 + 12 * H);
    }
};

QTEST_GUILESS_MAIN(TestGuideStore)
#include "tst_guidestore.moc"
