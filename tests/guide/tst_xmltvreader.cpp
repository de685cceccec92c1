// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors.h"
#include "fieldlimits.h"
#include "gzipped.h"
#include "xmltvreader.h"

#include <QTemporaryDir>
#include <QTest>

using namespace velmor;

namespace {

// One programme as the reader reported it, flattened so that tests can compare plain values.
// Collect fills it by position and most members are QStrings, so changing their order would swap
// values without a compile error.
struct Seen {
    QString channel, title, subTitle, description, episode, icon, rating, categories;
    qint64 start = 0;
    // Stands for a programme without a stop.
    qint64 stop = -1;
};

// Sink that keeps what the reader reports, in order of arrival and as its own QString copies. What
// was reported before an exception stays in it, which the tests on broken input rely on.
class Collect : public XmltvSink {
public:
    QList<Seen> programmes;
    QStringList channels; // "id=name|name"
    void channel(const XmltvChannel& c) override {
        QStringList names;
        for (const QByteArray& n : c.displayNames)
            names << QString::fromUtf8(n);
        channels << QString::fromUtf8(c.id) + u'=' + names.join(u'|');
    }
    void programme(const XmltvProgramme& p) override {
        // Categories arrive as one string divided by the byte 0x1F. Without SkipEmptyParts a
        // programme with no category would give a list of one empty entry.
        const QStringList cats = QString::fromUtf8(p.categories).split(QChar(0x1F), Qt::SkipEmptyParts);
        programmes.append({QString::fromUtf8(p.channel), QString::fromUtf8(p.title), QString::fromUtf8(p.subTitle),
                           QString::fromUtf8(p.description), QString::fromUtf8(p.episode),
                           QString::fromUtf8(p.icon), QString::fromUtf8(p.rating), cats.join(u','), p.start,
                           p.stop.value_or(-1)});
    }
};

// Wraps programmes in a complete document, so that a row holds just what it is about.
QByteArray doc(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv generator-info-name=\"t\">\n" + body + "\n</tv>\n";
}

// Fed in small pieces, so that sequences and tags are cut between pieces.
Collect read(const QByteArray& bytes, int piece = 7) {
    // The reader reports into c by reference, so c is declared first and outlives it.
    Collect c;
    XmltvReader r(c);
    // The last piece is cut to what is left, since sliced() must stay within the bytes. Empty
    // input skips the loop and leaves everything to finish().
    for (qsizetype i = 0; i < bytes.size(); i += piece)
        r.feed(QByteArrayView(bytes).sliced(i, std::min<qsizetype>(piece, bytes.size() - i)));
    r.finish();
    return c;
}

// Returns the message of an XtreamException, or an empty string when nothing was thrown. Other
// exceptions pass through and fail the test, so a wrong exception type cannot go unnoticed.
QString sentenceOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const XtreamException& e) {
        return e.message();
    }
    return {};
}

} // namespace

// Checks the reader by what reaches the sink and by the sentence it throws. The first slots cover
// times and fields, the middle ones cover size limits and gzip, and the later ones cover input
// that is broken, is no guide or comes from a file. Mostly the input goes through read() in small
// pieces, because results must not depend on where the data is cut.
class TestXmltvReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Most good rows spell the same moment in different ways and must give the same number.
    void times_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("utc"); // -1: does not read
        // 2027-01-02 15:30:00 UTC = 1798903800
        QTest::newRow("offset +0300") << QByteArray("20270102183000 +0300") << qint64(1798903800);
        // A negative offset is added: 14:00 plus 1:30 is 15:30 UTC.
        QTest::newRow("offset -0130") << QByteArray("20270102140000 -0130") << qint64(1798903800);
        QTest::newRow("no offset is UTC") << QByteArray("20270102153000") << qint64(1798903800);
        QTest::newRow("Z") << QByteArray("20270102153000 Z") << qint64(1798903800);
        QTest::newRow("offset without blank") << QByteArray("20270102183000+0300") << qint64(1798903800);
        QTest::newRow("minutes only") << QByteArray("202701021530") << qint64(1798903800);
        // The missing time reads as midnight: 1798903800 minus the 55800 s of 15:30 is 1798848000.
        QTest::newRow("date only") << QByteArray("20270102") << qint64(1798848000);
        QTest::newRow("leap day") << QByteArray("20280229000000 +0000") << qint64(1835395200);
        QTest::newRow("month 13") << QByteArray("20271302183000") << qint64(-1);
        // Thirteen digits end in the middle of the seconds, so the whole time is refused instead
        // of being read to the minute.
        QTest::newRow("odd digits") << QByteArray("2027010218300") << qint64(-1);
        // An offset needs hours and minutes; a short one spoils the time rather than being taken
        // for UTC.
        QTest::newRow("bad offset") << QByteArray("20270102183000 +03") << qint64(-1);
        QTest::newRow("words") << QByteArray("yesterday") << qint64(-1);
        QTest::newRow("empty") << QByteArray("") << qint64(-1);
    }
    void times() {
        QFETCH(QByteArray, text);
        QFETCH(qint64, utc);
        QCOMPARE(XmltvReader::parseTime(text).value_or(-1), utc);
    }

    // The last column joins five fields with bars, so "||||" means that all five are empty.
    void fields_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("extra"); // sub-title|episode|icon|rating|categories
        // Of two titles the first is kept, while categories are all collected. The icon comes from
        // an attribute and the rating from a nested element.
        QTest::newRow("all fields")
            << QByteArray(R"(<programme start="20270102183000 +0300" stop="20270102190000 +0300" channel="a">
                 <title lang="tr">Haberler</title><title lang="en">News</title><sub-title>Akşam</sub-title>
                 <desc>Günün özeti.</desc><category>Haber</category><category>Güncel</category>
                 <episode-num system="onscreen">S2 E7</episode-num><icon src="http://i/1.png"/>
                 <rating system="RTÜK"><value>7+</value></rating></programme>)")
            << "Haberler" << "Günün özeti." << "Akşam|S2 E7|http://i/1.png|7+|Haber,Güncel";
        // Covers a named, a decimal and a hexadecimal reference. Inside CDATA, tags and & are
        // plain text and must come through unchanged.
        QTest::newRow("entities and CDATA")
            << QByteArray(R"(<programme start="20270102183000" channel="a"><title>Tom &amp; Jerry &#304;&#x15F;</title>
                 <desc><![CDATA[<b>kalın</b> & özgür]]></desc></programme>)")
            << "Tom & Jerry İş" << "<b>kalın</b> & özgür" << "||||";
        // This numbering counts from zero: 1.4 is season 1 + 1 = 2 and episode 4 + 1 = 5. The part
        // after the second dot is not shown.
        QTest::newRow("xmltv_ns episode")
            << QByteArray(R"(<programme start="20270102183000" channel="a"><title>D</title>
                 <episode-num system="xmltv_ns">1.4.0/1</episode-num></programme>)")
            << "D" << "" << "|S2 E5|||";
        // Text of an unknown element inside the title still belongs to the title, giving "Txy".
        // The value inside star-rating must not end up as the rating, although rating uses the
        // same child element.
        QTest::newRow("unknown elements are passed over")
            << QByteArray(R"(<programme start="20270102183000" channel="a"><credits><actor>X</actor></credits>
                 <title>T<b>x</b>y</title><video><quality>HD</quality></video><new/><star-rating><value>3/5</value></star-rating></programme>)")
            << "Txy" << "" << "||||";
        // FF gives one replacement character, and C3 without its second byte gives one while the (
        // after it survives. The three bytes of the encoded surrogate ED A0 80 give one each. The
        // control character 01 is dropped.
        QTest::newRow("invalid UTF-8 reads as U+FFFD")
            << QByteArray("<programme start=\"20270102183000\" channel=\"a\"><title>A\xFF\xC3(B\xED\xA0\x80</title>"
                          "<desc>ok\x01</desc></programme>")
            << QString::fromUtf8("A\uFFFD\uFFFD(B\uFFFD\uFFFD\uFFFD") << "ok" << "||||";
        QTest::newRow("surrounding blanks trimmed")
            << QByteArray("<programme start=\"20270102183000\" channel=\"a\"><title>\n   Film  \n</title></programme>")
            << "Film" << "" << "||||";
    }
    void fields() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, extra);
        // At one byte per piece every tag, reference and multi-byte letter is cut; at 4096 these
        // short documents arrive whole. The results must be the same.
        for (const int piece : {1, 5, 4096}) {
            const Collect c = read(doc(xml), piece);
            QCOMPARE(c.programmes.size(), 1);
            const Seen& p = c.programmes[0];
            QCOMPARE(p.title, title);
            QCOMPARE(p.description, description);
            QCOMPARE(QStringList({p.subTitle, p.episode, p.icon, p.rating, p.categories}).join(u'|'), extra);
        }
    }

    // A programme needs a readable start and a channel: "bad start" and "no channel" are dropped.
    // A missing or unreadable stop is no reason to drop it, so three of the five remain.
    void programmesKeptOrSkipped() {
        const Collect c = read(doc(R"(
            <channel id="trt1.tr"><display-name>TRT 1</display-name><display-name lang="en">TRT One</display-name></channel>
            <programme start="20270102183000 +0300" stop="20270102190000 +0300" channel="trt1.tr"><title>A</title></programme>
            <programme start="20270102190000 +0300" channel="trt1.tr"><title>no stop</title></programme>
            <programme start="later" stop="20270102190000" channel="trt1.tr"><title>bad start</title></programme>
            <programme start="20270102190000" stop="20270102200000"><title>no channel</title></programme>
            <programme start="20270102200000" stop="garbage" channel="x"><title>bad stop</title></programme>)"));
        QCOMPARE(c.channels, QStringList{"trt1.tr=TRT 1|TRT One"});
        QCOMPARE(c.programmes.size(), 3);
        QCOMPARE(c.programmes[0].start, 1798903800);
        // Half an hour after the start: 1798903800 + 1800.
        QCOMPARE(c.programmes[0].stop, 1798905600);
        QCOMPARE(c.programmes[1].title, QStringLiteral("no stop"));
        QCOMPARE(c.programmes[1].stop, -1);
        QCOMPARE(c.programmes[2].stop, -1); // a stop that does not read is none
    }

    void longDescriptionIsCut() {
        // At 64 KiB a piece this text is spread over many calls, so the cut has to hold across
        // them. All letters are ASCII, so a count of bytes and a count of characters agree.
        const QByteArray desc(1024 * 1024, 'a');
        const QByteArray title = QByteArray(100 * 1024, 'b');
        const Collect c =
            read(doc("<programme start=\"20270102183000\" channel=\"a\"><title>" + title + "</title><desc>" + desc +
                     "</desc></programme>"),
                 64 * 1024);
        QCOMPARE(c.programmes.size(), 1);
        QCOMPARE(c.programmes[0].description.size(), fieldlimits::text);
        QCOMPARE(c.programmes[0].title.size(), fieldlimits::text);
    }

    void gzipIsRecognisedByContent() {
        const QByteArray xml = doc(R"(<programme start="20270102183000" channel="a"><title>Sıkıştırılmış</title></programme>)");
        // Three bytes at a time, so even the gzip header arrives in parts.
        const Collect c = read(test::gzipped(xml), 3);
        QCOMPARE(c.programmes.size(), 1);
        QCOMPARE(c.programmes[0].title, QStringLiteral("Sıkıştırılmış"));
        // two members one after the other, as some providers concatenate
        const Collect two = read(test::gzipped(xml.left(60)) + test::gzipped(xml.mid(60)), 4096);
        // The first member ends at byte 60, inside the opening tv tag, so the parser must carry
        // its state over into the second one.
        QCOMPARE(two.programmes.size(), 1);
    }

    // The compressed size tells nothing about the real one, so the limit has to act while the data
    // is being inflated.
    void gzipBombEndsWithASentence() {
        // 64 MiB of blanks inside the guide inflate from about 64 KiB
        QByteArray plain = "<?xml version=\"1.0\"?><tv>" + QByteArray(64 << 20, ' ') + "</tv>";
        const QByteArray bomb = test::gzipped(plain);
        plain.clear();
        // Makes sure that the input is small, under 1 MiB; otherwise the test would not show what
        // it is for.
        QVERIFY(bomb.size() < 1 << 20);
        Collect c;
        XmltvReader r(c);
        QCOMPARE(sentenceOf([&] {
                     r.feed(bomb);
                     r.finish();
                 }),
                 XmltvReader::tooLargeMessage());
        QVERIFY(r.xmlBytes() < 64 << 20); // stopped early, not after inflating it all
    }

    // Here nothing is compressed and each piece is valid; the total alone breaks the limit. At 96
    // bytes a piece, 4 MiB are reached after about 43,700 rounds, and the upper bound of the loop
    // is there to end the test if no exception comes.
    void neverEndingFileEndsWithASentence() {
        Collect c;
        XmltvReader r(c, XmltvLimits{.maxBytes = 4 << 20});
        r.feed("<tv>");
        const QByteArray one = R"(<programme start="20270102183000" stop="20270102190000" channel="a"><title>T</title></programme>)";
        const QString sentence = sentenceOf([&] {
            for (int i = 0; i < 10'000'000; ++i)
                r.feed(one);
        });
        QCOMPARE(sentence, XmltvReader::tooLargeMessage());
        // The count may pass the limit by one piece at most.
        QVERIFY(r.xmlBytes() <= (4 << 20) + one.size());
    }

    // A complete programme followed by broken markup gives that programme and no exception; read()
    // would let one through and fail the test.
    void malformedTailKeepsWhatCameBefore() {
        const Collect c = read(QByteArray("<tv><programme start=\"20270102183000\" channel=\"a\"><title>ok</title></programme>"
                                          "<programme start=\"2027\" <<< broken"));
        QCOMPARE(c.programmes.size(), 1);
    }

    // Different kinds of wrong answer must all end in the same sentence.
    void notAGuide_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("HTML page") << QByteArray("<html><body>Giriş yapın</body></html>");
        QTest::newRow("JSON") << QByteArray(R"({"user_info":{"auth":0}})");
        // Nothing is ever fed, so the exception has to come from finish().
        QTest::newRow("empty") << QByteArray();
        // Unpacks without error, so the refusal depends on the content inside.
        QTest::newRow("gzip of text") << test::gzipped("merhaba dünya");
        // The length is given because the fourth byte is zero and would otherwise end the string
        // there.
        QTest::newRow("broken gzip") << QByteArray("\x1F\x8B\x08\x00garbage-garbage-garbage", 26);
    }
    void notAGuide() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(sentenceOf([&] { read(bytes); }), XmltvReader::notGuideMessage());
    }

    // Files are read by two threads (input and parsing): the same results and the same sentences.
    void files_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("programmes");
        QTest::addColumn<QString>("sentence");
        QByteArray many = "<tv>";
        // Each title carries a valid two-byte letter and an invalid byte, so the repair of bad
        // UTF-8 is also exercised on this path.
        for (int i = 0; i < 20000; ++i)
            many += "<programme start=\"20270102183000\" channel=\"c" + QByteArray::number(i % 7) +
                    "\"><title>Program \xC3\xA7\xFF " + QByteArray::number(i) + "</title></programme>\n";
        many += "</tv>";
        QTest::newRow("plain") << many << 20000 << QString();
        QTest::newRow("gzip") << test::gzipped(many) << 20000 << QString();
        // How many programmes survive depends on the compression, so -1 asks for a range instead
        // of an exact count. The cut raises no sentence.
        QTest::newRow("cut gzip keeps its start") << test::gzipped(many).left(20000) << -1 << QString();
        QTest::newRow("bomb") << test::gzipped("<tv>" + QByteArray(64 << 20, ' ') + "</tv>") << 0
                              << XmltvReader::tooLargeMessage();
        QTest::newRow("not a guide") << QByteArray("<html></html>") << 0 << XmltvReader::notGuideMessage();
    }
    void files() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, programmes);
        QFETCH(QString, sentence);
        QTemporaryDir dir;
        const QString path = dir.filePath("g");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing writes out what is buffered, so that readFile() finds the complete file under
        // its path.
        f.close();
        // Declared outside the lambda, so the programmes can still be counted after an exception.
        Collect c;
        QCOMPARE(sentenceOf([&] { XmltvReader::readFile(path, c); }), sentence);
        if (programmes >= 0) QCOMPARE(c.programmes.size(), programmes);
        else QVERIFY(c.programmes.size() > 100 && c.programmes.size() < 20000);
        // Rows that end in a sentence have no last programme to look at. The ten letters compared
        // are "Program ", the ç and the replacement character, which shows that even the last
        // title before a cut was read properly.
        if (!c.programmes.isEmpty())
            QCOMPARE(c.programmes.last().title.left(10), QString::fromUtf8("Program \xC3\xA7\uFFFD"));
    }

    // The byte E9 by itself is invalid UTF-8 and would read as U+FFFD; é appears only if the
    // declared encoding is followed. In pieces of seven bytes the declaration itself is cut
    // several times.
    void latin1DeclaredEncoding() {
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><tv><programme start=\"20270102183000\" "
                               "channel=\"a\"><title>Caf\xE9</title></programme></tv>";
        const Collect c = read(xml);
        QCOMPARE(c.programmes.size(), 1);
        QCOMPARE(c.programmes[0].title, QStringLiteral("Café"));
    }
};

QTEST_GUILESS_MAIN(TestXmltvReader)
#include "tst_xmltvreader.moc"
