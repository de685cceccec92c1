// SPDX-License-Identifier: GPL-3.0-or-later
// The catalog inspector as people run it: a real process, real files, standard streams.
#include "childpeak.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>

namespace {

// One finished run of the inspector. A code of -1 stands for a crash, which matches neither the 0
// nor the 2 the tests expect.
struct Run {
    int code;
    QByteArray out, err;
};

// Blocks for up to 30 seconds and gathers both output streams in memory, so it suits small inputs.
// The tests with big files start their child differently and send its output to a file.
Run inspect(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(qEnvironmentVariable("VELMOR_BUILD_DIR") + QStringLiteral("/tools/catalog/velmor-catalog"), args);
    p.write(input);
    // Marks the end of standard input once the written bytes have gone out. A command that reads
    // "-" to its end would otherwise wait until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Reads one JSON object per line. The final newline leaves an empty piece after the split, which
// is skipped. A line that does not parse still adds an empty object, so the size stays right but
// the value checks on it fail.
QList<QJsonObject> objects(const QByteArray& out) {
    QList<QJsonObject> list;
    for (const QByteArray& line : out.split('\n'))
        if (!line.isEmpty()) list << QJsonDocument::fromJson(line).object();
    return list;
}

// Three channels in two groups give five output lines. The first and third share "TR | Haber"
// without being neighbours. The number 24 stands in the first one's name and in the third one's
// tvg-chno, which the search test relies on.
const QByteArray kPlaylist =
    "#EXTM3U\r\n"
    "#EXTINF:-1 tvg-logo=\"http://l/1.png\" group-title=\"TR | Haber\",TR: HABER 24 HD\r\n"
    "http://s/1.ts\r\n"
    "#EXTINF:-1 group-title=\"Yetişkin\",Gece\r\n"
    "http://s/2.ts\r\n"
    "#EXTINF:-1 tvg-chno=\"24\" group-title=\"TR | Haber\",Haber Global\r\n"
    "http://s/3.ts\r\n";

} // namespace

class TestCatalogCli : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Path of the small playlist, set once in initTestCase and then only read. It lies inside dir,
    // so it is removed along with it.
    QString file;

private Q_SLOTS:
    // Qt Test runs this before the test functions. The QFile closes at the end of the scope, which
    // flushes the text to disk before a child process opens it.
    void initTestCase() {
        file = dir.filePath(QStringLiteral("list.m3u"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kPlaylist);
    }

    void m3uLinesCategoriesThenChannels() {
        const Run r = inspect({"m3u", file});
        QCOMPARE(r.code, 0);
        const QList<QJsonObject> o = objects(r.out);
        QCOMPARE(o.size(), 5);
        QCOMPARE(o[0].value("kind").toString(), "category");
        QCOMPARE(o[0].value("id").toString(), "TR | Haber");
        QCOMPARE(o[0].value("count").toInt(), 2);
        QCOMPARE(o[0].value("prefix").toString(), "TR");
        QCOMPARE(o[0].value("displayName").toString(), "Haber");
        QCOMPARE(o[1].value("isAdult").toBool(), true);
        QCOMPARE(o[2].value("kind").toString(), "channel");
        // "TR: HABER 24 HD" comes apart into prefix TR, display name "Haber 24" and quality HD.
        // The initials are then taken from the two words of the display name: H and 2.
        QCOMPARE(o[2].value("displayName").toString(), "Haber 24");
        QCOMPARE(o[2].value("quality").toString(), "HD");
        QCOMPARE(o[2].value("initials").toString(), "H2");
        // A missing key would read as Undefined, so Null proves that the key is written even when
        // there is no value.
        QCOMPARE(o[3].value("logo").type(), QJsonValue::Null);
        QCOMPARE(o[3].value("prefix").type(), QJsonValue::Null);
        // The tvg-chno of 24 takes the place of the position, which would have been 3.
        QCOMPARE(o[4].value("number").toInt(), 24);
        // keys in the documented order
        QVERIFY(r.out.split('\n')[2].startsWith(R"({"kind":"channel","id":"m1","number":1,"name":)"));
        // standard input gives the same
        QCOMPARE(inspect({"m3u", "-"}, kPlaylist).out, r.out);
    }

    // Headers found in the list: the list-wide ones on a line of their own, each channel's (the
    // address suffix included) on its line, secrets hidden; the address without its suffix.
    void m3uShowsTheHeadersItFound() {
        const QByteArray list = "#EXTM3U user-agent=\"List UA\"\n"
                                "#EXTINF:-1,A\n#EXTHTTP:{\"cookie\":\"sid=1\"}\n"
                                "http://h/a.m3u8|User-Agent=Foo%20Bar&X-Token=ab12cd34ef56gh78ij90\n"
                                "#EXTINF:-1,B\nhttp://h/b\n";
        const Run r = inspect({"m3u", "-"}, list);
        QCOMPARE(r.code, 0);
        QVERIFY2(!r.out.contains("ab12cd34") && !r.out.contains("sid=1"), r.out.constData());
        const QList<QJsonObject> o = objects(r.out);
        QCOMPARE(o.size(), 4);
        QCOMPARE(o[0].value("kind").toString(), "list");
        QCOMPARE(o[0].value("headers").toObject().value("User-Agent").toString(), "List UA");
        const QJsonObject a = o[2];
        QCOMPARE(a.value("url").toString(), "http://h/a.m3u8");
        QCOMPARE(a.value("headers").toObject(),
                 QJsonObject({{"Cookie", "***"}, {"User-Agent", "Foo Bar"}, {"X-Token", "***"}}));
        QVERIFY(!o[3].contains("headers"));
    }

    // The input mixes "\n" and "\r\n" endings on purpose; the second raw value must come back
    // without its "\r".
    void names() {
        const Run r = inspect({"names"}, "TR: SHOW TV HD\n+18 Filmler\r\n----- SPOR -----\n");
        QCOMPARE(r.code, 0);
        const QList<QJsonObject> o = objects(r.out);
        QCOMPARE(o.size(), 3);
        QCOMPARE(o[0].value("name").toString(), "Show TV");
        // The category form drops the prefix but keeps the quality mark, unlike the channel form
        // above.
        QCOMPARE(o[0].value("categoryName").toString(), "Show TV HD");
        QCOMPARE(o[0].value("foldForSearch").toString(), "tr show tv hd");
        QCOMPARE(o[1].value("raw").toString(), "+18 Filmler");
        QCOMPARE(o[1].value("looksAdult").toBool(), false);
        QCOMPARE(o[2].value("isSeparatorName").toBool(), true);
    }

    // Both "Haber 24" and "Haber Global" begin with the query, so the shorter name leads until a
    // favourite mark lifts m3 above it.
    void search() {
        QCOMPARE(inspect({"search", file, "haber"}).out, QByteArray("m1\nm3\n"));
        QCOMPARE(inspect({"search", file, "haber", "--favorites", "m3"}).out, QByteArray("m3\nm1\n"));
        QCOMPARE(inspect({"search", file, "24"}).out, QByteArray("m3\nm1\n")); // number 24 first
    }

    // Peak memory of the inspector stays within three times its input whatever one field holds:
    // names and group titles are cut, a long address is kept but never copied as text.
    void memoryInProportion_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<qint64>("maxOutput");
        QTest::newRow("a 64 MB title")
            << QByteArray("#EXTM3U\n#EXTINF:-1,") << QByteArray("\nhttp://s/1.ts\n") << qint64(64 * 1024);
        QTest::newRow("a 64 MB group title") << QByteArray("#EXTM3U\n#EXTINF:-1 group-title=\"")
                                             << QByteArray("\",A\nhttp://s/1\n") << qint64(64 * 1024);
        QTest::newRow("a 64 MB stream address")
            << QByteArray("#EXTM3U\n#EXTINF:-1,A\nhttp://s/") << QByteArray("\n") << qint64(65 * 1024 * 1024);
    }
    void memoryInProportion() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(qint64, maxOutput);
        // Each row reuses these two paths. Opening for writing empties the old input, and the
        // redirected output file is truncated as well, so no row sees another's bytes.
        const QString in = dir.filePath(QStringLiteral("big.m3u")),
                      out = dir.filePath(QStringLiteral("big.out"));
        {
            // written piece by piece: the child starts as a copy of this process, whose size counts
            QFile f(in);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
            const QByteArray piece(1024 * 1024, 'x');
            for (int i = 0; i < 64; ++i)
                f.write(piece);
            f.write(after);
        }
        QProcess p;
        // Sent straight to a file, because the address row prints more than 64 MB that this
        // process would otherwise have to buffer.
        p.setStandardOutputFile(out);
        p.start(qEnvironmentVariable("VELMOR_BUILD_DIR") + QStringLiteral("/tools/catalog/velmor-catalog"),
                {"m3u", in});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QFileInfo(out).size() > 0 && QFileInfo(out).size() <= maxOutput);
        // the largest child so far; the other children of this test read small files
        rusage usage{};
        QCOMPARE(getrusage(RUSAGE_CHILDREN, &usage), 0);
        // Linux reports ru_maxrss in kilobytes, hence the factor 1024. The value is a maximum over
        // the children waited for, so a later row can inherit an earlier peak; the bound is nearly
        // the same for each row.
        const qint64 peak = qint64(usage.ru_maxrss) * 1024;
        QVERIFY2(peak <= 3 * QFileInfo(in).size(), qPrintable(QStringLiteral("peak %1 MB").arg(peak >> 20)));
    }

    // A dense list of ordinary entries: what each record costs beyond its own text counts, not one
    // field. 400 000 entries of about 150 bytes (60 MB).
    void denseListInProportion() {
        const QString in = dir.filePath(QStringLiteral("dense.m3u")),
                      out = dir.filePath(QStringLiteral("dense.out"));
        constexpr int entries = 400000;
        {
            QFile f(in);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#EXTM3U\n");
            QByteArray piece;
            // The remainder i % 40 spreads the entries over 40 groups, from "Grup 0" to "Grup 39",
            // while ids, logos, names and addresses differ in each entry.
            for (int i = 1; i <= entries; ++i) {
                const QByteArray n = QByteArray::number(i);
                piece += "#EXTINF:-1 tvg-id=\"ch" + n + "\" tvg-logo=\"http://logo.example/" + n +
                         ".png\" group-title=\"Grup " + QByteArray::number(i % 40) + "\",Kanal " + n +
                         " HD\nhttp://provider.example/live/u/p/" + n + ".ts\n";
                // Writes in pieces of about 1 MB to keep this process small. The second condition
                // writes the remainder after the last entry, which seldom fills a whole piece.
                if (piece.size() > 1024 * 1024 || i == entries) {
                    f.write(piece);
                    piece.clear();
                }
            }
        }
        // RUSAGE_CHILDREN would still carry the peaks of the 64 MB rows that ran before, so the
        // figure checked here is the one returned for this run.
        const velmor::test::ChildPeak run = velmor::test::runForPeak(
            qEnvironmentVariable("VELMOR_BUILD_DIR") + QStringLiteral("/tools/catalog/velmor-catalog"),
            {"m3u", in}, out);
        QCOMPARE(run.exitCode, 0);
        QFile lines(out);
        QVERIFY(lines.open(QIODevice::ReadOnly));
        qint64 count = 0;
        // Reads line by line instead of loading the whole output. Category lines start with
        // another kind and are not counted, so the total must equal the number of entries.
        while (!lines.atEnd())
            count += lines.readLine().startsWith(R"({"kind":"channel")");
        QCOMPARE(count, qint64(entries));
        const qint64 size = QFileInfo(in).size();
        QVERIFY2(run.peakBytes <= 3 * size,
                 qPrintable(QStringLiteral("peak %1 MB for %2 MB").arg(run.peakBytes >> 20).arg(size >> 20)));
    }

    // A guide file read as the player reads it: its counts and span, and how a list's channels match.
    void guide() {
        const QString xml = dir.filePath(QStringLiteral("guide.xml"));
        QFile f(xml);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<tv><channel id=\"haber24\"><display-name>Haber 24</display-name></channel>"
                "<channel id=\"global\"><display-name>Haber Global</display-name></channel>"
                "<programme start=\"20270102180000 +0300\" stop=\"20270102190000 +0300\" channel=\"haber24\"><title>A</title></programme>"
                "<programme start=\"20270102190000 +0300\" stop=\"20270102200000 +0300\" channel=\"haber24\"><title>B</title></programme>"
                "<programme start=\"20270102180000 +0300\" stop=\"20270102190000 +0300\" channel=\"global\"><title>C</title></programme>"
                "</tv>");
        f.close();
        const QString stored = dir.filePath(QStringLiteral("g.vguide"));
        const Run r = inspect({"guide", xml, "--m3u", file, "--store", stored});
        QCOMPARE(r.code, 0);
        const QList<QJsonObject> lines = objects(r.out);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0]["kind"].toString(), QStringLiteral("guide"));
        QCOMPARE(lines[0]["channels"].toInt(), 2);
        QCOMPARE(lines[0]["programmes"].toInt(), 3);
        QCOMPARE(qint64(lines[0]["firstStart"].toDouble()), 1798902000); // 15:00 UTC
        QCOMPARE(qint64(lines[0]["lastStop"].toDouble()), 1798909200);
        QCOMPARE(lines[1]["kind"].toString(), QStringLiteral("match"));
        QCOMPARE(lines[1]["channels"].toInt(), 3);
        QCOMPARE(lines[1]["matched"].toInt(), 2); // both by name: the list has no guide ids
        QCOMPARE(lines[1]["byName"].toInt(), 2);
        QCOMPARE(lines[2]["name"].toString(), QStringLiteral("Gece"));
        QVERIFY(QFileInfo(stored).size() > 64);
        // not a guide: the user's sentence and exit code 1
        const Run bad = inspect({"guide", file});
        QCOMPARE(bad.code, 1);
        QCOMPARE(QString::fromUtf8(bad.err.trimmed()),
                 QStringLiteral("Rehber adresi bir program rehberi (XMLTV) vermedi. Adresi kontrol et."));
    }

    void badInput_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("missing file") << QStringList{"m3u", "/nonexistent/list.m3u"} << QByteArray();
        QTest::newRow("invalid UTF-8") << QStringList{"m3u", "-"} << QByteArray("#EXTM3U\n\xff\xfe\n");
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << QByteArray();
        QTest::newRow("search without query") << QStringList{"search", "-"} << QByteArray();
        QTest::newRow("guide: missing file") << QStringList{"guide", "/nonexistent/guide.xml"} << QByteArray();
        QTest::newRow("guide without a source") << QStringList{"guide"} << QByteArray();
    }
    void badInput() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        const Run r = inspect(args, input);
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.trimmed().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCatalogCli)
#include "tst_catalog_cli.moc"
