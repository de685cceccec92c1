// SPDX-License-Identifier: GPL-3.0-or-later
// Name rules on names of millions of characters, the shapes that once took quadratic time. Each row
// checks the exact result; a quadratic path would need many minutes for these sizes and trip the
// test's time limit (set in CMake), a linear one needs milliseconds.
#include "channel.h"
#include "m3uparser.h"
#include "naming.h"
#include "title.h"

#include <QTest>

using namespace velmor;

namespace {
constexpr qsizetype kRun = 2 * 1024 * 1024;

QString run(QChar c, qsizetype n = kRun) {
    return QString(n, c);
}
QString repeated(const QString& piece, qsizetype times) {
    return piece.repeated(times);
}
} // namespace

class TestNamingLong : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsedNames_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("initials");
        QTest::newRow("spaces inside")
            << u"A"_qs + run(u' ') + u"B"_qs << u"A B"_qs << QString() << QByteArray("a b") << u"AB"_qs;
        QTest::newRow("tabs inside") << u"A"_qs + run(u'\t') + u"B"_qs << u"A B"_qs << QString()
                                     << QByteArray("a b") << u"AB"_qs;
        QTest::newRow("ideographic spaces inside") << u"A"_qs + run(QChar(0x3000)) + u"B"_qs << u"A B"_qs
                                                   << QString() << QByteArray("a b") << u"AB"_qs;
        QTest::newRow("spaces before the quality") << u"Kanal"_qs + run(u' ') + u"HD"_qs << u"Kanal"_qs
                                                   << u"HD"_qs << QByteArray("kanal") << u"KA"_qs;
        QTest::newRow("spaces after a quality word")
            << u"HD"_qs + run(u' ') + u"x"_qs << u"HD x"_qs << QString() << QByteArray("hd x") << u"HX"_qs;
        QTest::newRow("a quality tail of a million tokens")
            << u"Kanal"_qs + repeated(u" (HD)"_qs, kRun / 5) << u"Kanal"_qs
            << QStringList(kRun / 5, u"HD"_qs).join(u' ') << QByteArray("kanal") << u"KA"_qs;
        QTest::newRow("a million capital words")
            << repeated(u"ABC "_qs, kRun / 4) + u"X"_qs << repeated(u"Abc "_qs, kRun / 4) + u"X"_qs
            << QString() << repeated(u"abc "_qs, kRun / 4).toLatin1() + "x" << u"AA"_qs;
        QTest::newRow("sharp s, each growing in capitals")
            << run(QChar(0xDF)) << run(QChar(0xDF)) << QString() << repeated(u"ss"_qs, kRun).toLatin1()
            << QString(QChar(0xDF)).toUpper().repeated(2);
    }
    void parsedNames() {
        QFETCH(QString, raw);
        QFETCH(QString, name);
        QFETCH(QString, quality);
        QFETCH(QByteArray, key);
        QFETCH(QString, initials);
        const ParsedName p = parseName(raw);
        QCOMPARE(p.name, name);
        QCOMPARE(p.quality.value_or(QString()), quality);
        const Channel c(u"m1"_qs, 1, raw, std::nullopt, QString(), QString());
        QCOMPARE(c.displayName(), name);
        QCOMPARE(c.searchKey(), key);
        QCOMPARE(c.initials(), initials);
        QCOMPARE(Title::parse(raw).name, name);
        QCOMPARE(looksAdult(raw), false);
        QCOMPARE(isSeparatorName(raw), false);
    }

    // Capitals that are longer than their letter, by the million: the same as letter by letter.
    void upperCaseGrowth() {
        const QString raw = run(QChar(0xDF), kRun) + u"i"_qs + run(QChar(0xFB01), kRun);
        const QString upper = upperTr(raw);
        QCOMPARE(upper.size(), 4 * kRun + 1);
        QVERIFY(upper.startsWith(u"SSSS"_qs));
        QCOMPARE(upper.mid(2 * kRun, 3), u"İFI"_qs);
        QVERIFY(upper.endsWith(u"FIFI"_qs));
    }

    // The playlist reader cuts absurdly long fields at the documented lengths (2048 characters for
    // names and group titles, never inside a character) and drops an over-long logo address; the
    // long runs of white space cost it linear time too.
    void playlistFieldsAreClipped() {
        const QByteArray spaces(kRun, ' ');
        const QByteArray sh = QString(3000, QChar(0x15F)).toUtf8(); // ş, two bytes each
        const QByteArray text = "#EXTM3U\n#EXTINF:-1 group-title=\"G" + spaces + "H\",A" + spaces +
                                "B\nhttp://h/1\n#EXTINF:-1 tvg-logo=\"http://l/" + QByteArray(20000, 'x') +
                                "\" group-title=\"" + sh + "\"," + QByteArray(3000, 'k') +
                                " HD\nhttp://h/2\n" + "#EXTINF:-1 tvg-name=\"" + sh + "\",\nhttp://h/3\n" +
                                "#EXTINF:-1 tvg-logo=\"http://l/1.png\",Kanal" + spaces + "HD\nhttp://h/4\n";
        const QString shClipped(2048, QChar(0x15F));
        for (const ChannelCatalog& c :
             {M3uParser::parseUtf8(text), M3uParser::parse(QString::fromUtf8(text))}) {
            QCOMPARE(c.items.size(), 4);
            QCOMPARE(c.items[0]->name(), u"A"_qs + QString(2047, u' '));
            QCOMPARE(c.items[0]->displayName(), u"A"_qs);
            QCOMPARE(c.items[1]->name(), QString(2048, u'k'));
            QCOMPARE(c.items[1]->logo(), std::nullopt);
            QCOMPARE(c.items[2]->name(), shClipped);
            QCOMPARE(c.items[3]->displayName(), u"Kanal"_qs);
            QCOMPARE(c.items[3]->logo(), std::optional<QString>(u"http://l/1.png"_qs));
            QCOMPARE(c.categories.size(), 3);
            QCOMPARE(c.categories[0]->id(), u"G"_qs + QString(2047, u' '));
            QCOMPARE(c.categories[0]->displayName(), u"G"_qs);
            QCOMPARE(c.categories[1]->id(), shClipped);
            QCOMPARE(c.categories[2]->id(), u"Diğer"_qs);
            QCOMPARE(c.categories[2]->count(), 2);
        }
    }

    // Repeated query words are one word: same results, and a query of thousands of them is cheap.
    void repeatedQueryWords() {
        const QList<std::shared_ptr<const Channel>> items = {
            std::make_shared<const Channel>(u"m1"_qs, 1, u"Show TV"_qs, std::nullopt, QString(), QString()),
            std::make_shared<const Channel>(u"m2"_qs, 2, u"TV Show Max"_qs, std::nullopt, QString(),
                                            QString()),
            std::make_shared<const Channel>(u"m3"_qs, 3, u"Spor"_qs, std::nullopt, QString(), QString()),
            std::make_shared<const Channel>(u"m4"_qs, 4, u"Showtime"_qs, std::nullopt, QString(), QString())};
        const detail::SearchQuery q(repeated(u"show tv "_qs, 5000));
        QCOMPARE(q.words.size(), size_t(2));
        const auto ids = [](const QList<std::shared_ptr<const Channel>>& list) {
            QStringList out;
            for (const auto& c : list)
                out << c->id();
            return out;
        };
        const QStringList expected{u"m1"_qs, u"m2"_qs};
        QCOMPARE(ids(rankSearch(items, repeated(u"show tv "_qs, 5000), {})), expected);
        QCOMPARE(ids(SearchIndex<Channel>(items).rank(repeated(u"tv show "_qs, 5000), {})), expected);
        // one word said twice still finds the key that holds it once, shorter than the query
        QCOMPARE(ids(rankSearch(items, u"spor spor"_qs, {})), QStringList{u"m3"_qs});
        QCOMPARE(ids(rankSearch(items, u"spor"_qs, {})), QStringList{u"m3"_qs});
    }
};

QTEST_APPLESS_MAIN(TestNamingLong)
#include "tst_naming_long.moc"
