// SPDX-License-Identifier: GPL-3.0-or-later
#include "m3uparser.h"

#include <QTest>

using namespace velmor;

namespace {
QString lines(std::initializer_list<const char*> ls, const char* eol = "\n") {
    QString s;
    for (const char* l : ls)
        s += QString::fromUtf8(l) + QString::fromLatin1(eol);
    return s;
}
// Gives one "id=count" string per category in catalog order, so comparing the lists checks the
// order of the categories as well as their counts.
QStringList categoriesOf(const ChannelCatalog& c) {
    QStringList out;
    for (const auto& cat : c.categories)
        out << QStringLiteral("%1=%2").arg(cat->id()).arg(cat->count());
    return out;
}
// A list of several parser windows: every 97th entry has neither title nor tvg-name ("Kanal N"),
// every 50th is a separator, every 7th has a channel number, groups come back across the windows.
QByteArray largeList(int entries) {
    QByteArray text = "#EXTM3U\r\n";
    for (int i = 1; i <= entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The separator comes in addition to entry i, not in its place: 100000 entries give 100000
        // channels plus 2000 separators. No channel uses its group "Ayraç", so a separator that
        // was counted would show up among the categories.
        if (i % 50 == 0)
            text += "#EXTINF:-1 group-title=\"Ayraç\",===== BÖLÜM " + n + " =====\r\nhttp://sep/" + n + "\r\n";
        // Entries 1 to 999 are in "Grup 0", 1000 to 1999 in "Grup 1", and entry 13000 starts "Grup
        // 0" again.
        const QByteArray group = "Grup " + QByteArray::number((i / 1000) % 13);
        text += "#EXTINF:-1 tvg-logo=\"http://logo.example/" + n + ".png\" group-title=\"" + group + "\"";
        // Adding 5000 keeps the channel number apart from the position, so a mix-up of the two is
        // noticed: entry 7 has number 5007.
        if (i % 7 == 0) text += " tvg-chno=\"" + QByteArray::number(i + 5000) + "\"";
        text += i % 97 == 0 ? QByteArray(",") : ",Kanal adı " + n + " HD";
        text += "\r\nhttp://stream.example/live/u/p/" + n + ".ts\r\n";
    }
    return text;
}
QStringList describe(const ChannelCatalog& c) {
    QStringList out = categoriesOf(c);
    // The four texts go in through one arg() call, which fills its places in a single pass, so a
    // percent sign in a title or address is not taken for a place marker. A missing logo reads the
    // same as an empty one.
    for (const auto& ch : c.items)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(ch->id())
                   .arg(ch->number())
                   .arg(ch->name(), ch->categoryId(), ch->url(), ch->logo().value_or(QString()));
    return out;
}
} // namespace

// Qt Test runs the private slots as tests, and a slot named x_data supplies the rows for x. QFETCH
// and QTEST find columns by name and type, so a renamed column must be changed in both slots. The
// tests on short texts each pin down a rule; those on large texts check that windowed, consuming
// and streamed reading give the same catalog.
class TestM3uParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The title after the comma wins over tvg-name, and blanks around the address are dropped.
    // Without tvg-chno the number is the position, counted from 1, and the id is "m" plus that
    // position.
    void basicEntry() {
        const auto c = M3uParser::parse(lines(
            {"#EXTM3U",
             R"(#EXTINF:-1 tvg-name="Haber 24" tvg-logo="http://l/1.png" group-title="Haber",Haber 24 HD)",
             "  http://s/1.ts  "}));
        QCOMPARE(categoriesOf(c), QStringList{"Haber=1"});
        QCOMPARE(c.items.size(), 1);
        const Channel& ch = *c.items[0];
        QCOMPARE(ch.id(), QStringLiteral("m1"));
        QCOMPARE(ch.number(), 1);
        QCOMPARE(ch.name(), QStringLiteral("Haber 24 HD"));
        QCOMPARE(ch.logo(), std::optional<QString>(QStringLiteral("http://l/1.png")));
        QCOMPARE(ch.url(), QStringLiteral("http://s/1.ts"));
        QCOMPARE(ch.categoryId(), QStringLiteral("Haber"));
        QVERIFY(!ch.streamId() && !ch.addedAt());
    }

    void titles_data() {
        QTest::addColumn<QString>("extinf");
        QTest::addColumn<QString>("name");
        QTest::newRow("comma inside quotes") << R"(#EXTINF:-1 tvg-name="A, B",Main Title)"
                                             << "Main Title";
        QTest::newRow("last comma wins") << "#EXTINF:-1,News, Sports"
                                         << "Sports";
        QTest::newRow("no comma uses tvg-name") << R"(#EXTINF:-1 tvg-name="Yedek")"
                                                << "Yedek";
        QTest::newRow("empty title uses tvg-name") << R"(#EXTINF:-1 tvg-name="Yedek",  )"
                                                   << "Yedek";
        // An attribute that is present but empty still counts as a name, so the result is "" and
        // not "Kanal 1".
        QTest::newRow("empty tvg-name is kept") << R"(#EXTINF:-1 tvg-name="",)"
                                                << "";
        QTest::newRow("nothing gives position") << "#EXTINF:-1"
                                                << "Kanal 1";
        QTest::newRow("attribute in title counts") << R"(#EXTINF:-1,x tvg-name="T")"
                                                   << R"(x tvg-name="T")";
        QTest::newRow("no colon needed") << "#EXTINF,Plain"
                                         << "Plain";
        // An equals sign with no name before it gives no attribute, and its quoted value must not
        // hide the tvg-name that follows.
        QTest::newRow("nameless =\" is no attribute") << "#EXTINF:-1 =\"x\" ==\"y\" tvg-name=\"N\""
                                                      << "N";
    }
    void titles() {
        QFETCH(QString, extinf);
        const auto c = M3uParser::parse(extinf + QStringLiteral("\nhttp://s\n"));
        QCOMPARE(c.items.size(), 1);
        QTEST(c.items[0]->name(), "name");
    }

    void groups_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("categories");
        QTest::newRow("none") << lines({"#EXTINF:-1,A", "http://a"}) << QStringList{"Diğer=1"};
        QTest::newRow("empty group-title, EXTGRP")
            << lines({R"(#EXTINF:-1 group-title="",A)", "#EXTGRP:Spor", "http://a"}) << QStringList{"Spor=1"};
        QTest::newRow("group-title wins")
            << lines({R"(#EXTINF:-1 group-title="Film",A)", "#EXTGRP: Spor ", "http://a"})
            << QStringList{"Film=1"};
        // #EXTINF starts a new entry and drops a group named before it, so A lands in the default
        // category.
        QTest::newRow("EXTGRP before EXTINF is cleared")
            << lines({"#EXTGRP:Spor", "#EXTINF:-1,A", "http://a"}) << QStringList{"Diğer=1"};
        // Unlike an empty group-title, an empty #EXTGRP is taken as given: the category id is ""
        // and the default does not step in.
        QTest::newRow("empty EXTGRP gives empty group")
            << lines({"#EXTINF:-1,A", "#EXTGRP:", "http://a"}) << QStringList{"=1"};
        QTest::newRow("EXTGRP carries to the next address only until next EXTINF")
            << lines({"#EXTINF:-1,A", "#EXTGRP:Spor", "http://a", "#EXTINF:-1,B", "http://b"})
            << QStringList{"Spor=1", "Diğer=1"};
        QTest::newRow("case of attribute names ignored")
            << lines({R"(#EXTINF:-1 GROUP-TITLE="X" group-title="Y",A)", "http://a"}) << QStringList{"Y=1"};
        // Categories stand in order of first appearance: B comes first, and its second entry
        // raises its count to 2.
        QTest::newRow("counts and order")
            << lines({R"(#EXTINF:-1 group-title="B",1)", "u1", R"(#EXTINF:-1 group-title="A",2)", "u2",
                      R"(#EXTINF:-1 group-title="B",3)", "u3"})
            << QStringList{"B=2", "A=1"};
    }
    void groups() {
        QFETCH(QString, text);
        QTEST(categoriesOf(M3uParser::parse(text)), "categories");
    }

    // A separator takes no position and creates no category, so A is m1 although it is the second
    // entry. The id follows the position even where tvg-chno sets the number.
    void separatorsAndPositions() {
        const auto c = M3uParser::parse(
            lines({"#EXTM3U", "#EXTINF:-1 group-title=\"Ayraç\",===== SPOR =====", "http://sep",
                   R"(#EXTINF:-1 tvg-chno="105",A)", "http://a", R"(#EXTINF:-1 tvg-chno="abc",B)", "http://b",
                   R"(#EXTINF:-1 tvg-chno=" -7 ",C)", "http://c"},
                  "\r\n"));
        QCOMPARE(categoriesOf(c), QStringList{"Diğer=3"});
        QCOMPARE(c.items.size(), 3);
        QCOMPARE(c.items[0]->id(), QStringLiteral("m1"));
        QCOMPARE(c.items[0]->number(), 105);
        QCOMPARE(c.items[1]->id(), QStringLiteral("m2"));
        // "abc" is no number, so the position stands in for it.
        QCOMPARE(c.items[1]->number(), 2);
        QCOMPARE(c.items[2]->number(), -7);
        QCOMPARE(c.items[2]->url(), QStringLiteral("http://c")); // no "\r" left over
    }

    // Titles made of a run of marks are section headings, not channels: whichever mark they begin with.
    void separatorTitles_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("separator");
        // Three marks in a row are the least that count. They may be of different kinds, and
        // leading blanks are skipped first.
        QTest::newRow("equals") << QStringLiteral("===== SPOR =====") << true;
        QTest::newRow("hashes") << QStringLiteral("##### Haber") << true;
        QTest::newRow("dashes") << QStringLiteral("--- Spor") << true;
        QTest::newRow("stars") << QStringLiteral("***") << true;
        QTest::newRow("tildes") << QStringLiteral("~~~ Film") << true;
        QTest::newRow("underscores") << QStringLiteral("___") << true;
        QTest::newRow("bullets") << QStringLiteral("••• Sinema •••") << true;
        QTest::newRow("bars") << QStringLiteral("|||| Müzik") << true;
        QTest::newRow("mixed with a bar") << QStringLiteral("-|- Belgesel") << true;
        QTest::newRow("after a no-break space") << QStringLiteral("\u00A0\u3000--- Spor") << true;
        QTest::newRow("two dashes") << QStringLiteral("-- Spor") << false;
        QTest::newRow("two bars") << QStringLiteral("|| Spor") << false;
        QTest::newRow("two bullets") << QStringLiteral("•• Spor") << false;
        QTest::newRow("marks after a word") << QStringLiteral("Spor ---") << false;
        // U+2028 does not end a playlist line, so the whole title reaches the check, where text
        // after a line break keeps a run of bars from counting.
        QTest::newRow("bars, a line break, then more text") << QStringLiteral("|||\u2028Spor") << false;
    }
    // Entry B follows the tested title in each row, so the test also shows that reading goes on
    // after a separator: one channel remains if the title is dropped, two if it is kept.
    void separatorTitles() {
        QFETCH(QString, title);
        QFETCH(bool, separator);
        const QString text =
            QStringLiteral("#EXTINF:-1,") + title + QStringLiteral("\nhttp://a\n#EXTINF:-1,B\nhttp://b\n");
        const auto c = M3uParser::parse(text);
        QCOMPARE(c.items.size(), separator ? 1 : 2);
        QCOMPARE(c.items.last()->name(), QStringLiteral("B"));
        if (!separator) QCOMPARE(c.items[0]->name(), title);
    }

    void degradedInput() {
        // two EXTINF in a row: the second wins; stray addresses are ignored; comments do not disturb
        const auto c = M3uParser::parse(lines({"http://stray", R"(#EXTINF:-1 tvg-logo="logo.png",First)",
                                               R"(#EXTINF:-1 tvg-logo="https://l/2.png",Second)",
                                               "#EXTVLCOPT:x=y", "http://two", "http://stray2"}));
        QCOMPARE(c.items.size(), 1);
        QCOMPARE(c.items[0]->name(), QStringLiteral("Second"));
        QCOMPARE(c.items[0]->logo(), std::optional<QString>(QStringLiteral("https://l/2.png")));
        const auto rel = M3uParser::parse(lines({R"(#EXTINF:-1 tvg-logo="logo.png",A)", "http://a"}));
        QVERIFY(!rel.items[0]->logo());
        QVERIFY(M3uParser::parse(QString()).isEmpty());
        // An entry is finished by its address, so an #EXTINF at the end of the text adds nothing.
        QVERIFY(M3uParser::parse(lines({"#EXTM3U", "# only comments", "#EXTINF:-1,dangling"})).isEmpty());
        // a lone "\r" does not end a line
        const auto cr = M3uParser::parse(QStringLiteral("#EXTINF:-1,A\rhttp://x\nhttp://a\n"));
        QCOMPARE(cr.items.size(), 1);
        QCOMPARE(cr.items[0]->url(), QStringLiteral("http://a"));
        QCOMPARE(cr.items[0]->name(), QStringLiteral("A\rhttp://x"));
    }

    void malformedGroupBytesThatReadAlikeAreOneCategory() {
        // \x91 and \x8d both read as U+FFFD: one category, as if the text had been decoded first
        const QByteArray bytes = "#EXTINF:-1 group-title=\"Spor \x91\",A\nhttp://a\n"
                                 "#EXTINF:-1 group-title=\"Spor \x8d\",B\nhttp://b\n";
        const auto c = M3uParser::parseUtf8(bytes);
        QCOMPARE(categoriesOf(c), QStringList{QStringLiteral("Spor \uFFFD=2")});
        QCOMPARE(categoriesOf(M3uParser::parse(QString::fromUtf8(bytes))), categoriesOf(c));
    }

    // The list is sized from a few windows of a large text. Here every entry stands between them
    // (the windows see only comments), so the list grows as it goes: all entries, in order, and no
    // more than an eighth to spare.
    void entriesTheSampleMisses() {
        // Window w covers 64 KiB from w * step, and the 64 KiB up to the next window hold entries.
        // The size is 65536 + 15 * 131072 = 2031616, which is where window 15 ends, so the last
        // round has no gap to fill.
        constexpr qsizetype window = 64 * 1024, windows = 16, step = 2 * window, size = window + 15 * step;
        QByteArray text;
        qsizetype written = 0;
        // '#' and the line end take two bytes and the filling the rest: from 0 to 65536 it is
        // 65534 characters. With less than two bytes of room nothing is written.
        const auto padTo = [&](qsizetype end) { // one comment line up to end
            if (text.size() + 2 > end) return;
            text += '#' + QByteArray(end - text.size() - 2, 'x') + '\n';
        };
        for (qsizetype w = 0; w < windows; ++w) {
            padTo(w * step + window);
            const qsizetype gapEnd = w + 1 < windows ? (w + 1) * step : size;
            for (;;) {
                const QByteArray entry = "#EXTINF:-1,K" + QByteArray::number(written + 1) + "\nhttp://s/" +
                                         QByteArray::number(written + 1) + "\n";
                // Two bytes stay free after each entry, the least padTo needs, so the next window
                // begins at its exact offset.
                if (text.size() + entry.size() + 2 > gapEnd) break;
                text += entry;
                ++written;
            }
            padTo(gapEnd);
        }
        QCOMPARE(text.size(), size);
        const auto c = M3uParser::parseUtf8(text);
        QCOMPARE(c.items.size(), written);
        QVERIFY(written > 10000);
        for (qsizetype i = 0; i < written; i += 997)
            QCOMPARE(c.items[i]->name(), QStringLiteral("K%1").arg(i + 1));
        QCOMPARE(c.items.last()->url(), QStringLiteral("http://s/%1").arg(written));
        QVERIFY(c.items.capacity() - c.items.size() <= c.items.size() / 8);
    }

    // Lists larger than a window are read in windows in parallel: positions, ids, numbers, the
    // "Kanal N" names and the categories with their counts are those of one reading from the start.
    void windowsOfALargeList() {
        const int entries = 100000;
        const QByteArray text = largeList(entries);
        // Guards the test itself: a text that fits in one window would pass without any joining of
        // windows.
        QVERIFY(text.size() > 2 * M3uParser::windowBytes);
        const ChannelCatalog c = M3uParser::parseUtf8(text);
        QCOMPARE(c.items.size(), entries); // separators are not channels
        // Grup g holds the entries with (i / 1000) % 13 == g, in order of first appearance
        QStringList want;
        // Counts by brute force, without the parser. "Grup 0" gets 7999, since there is no entry
        // 0, and "Grup 9" gets 7001, the last being entry 100000.
        for (int g = 0; g < 13; ++g) {
            int count = 0;
            for (int i = 1; i <= entries; ++i)
                count += (i / 1000) % 13 == g;
            want << QStringLiteral("Grup %1=%2").arg(g).arg(count);
        }
        QCOMPARE(categoriesOf(c), want);
        // Entry 97 has no title and is called "Kanal 97", 999 and 1000 lie on either side of a
        // group change, and 40033 is a multiple of 7 with number 45033.
        for (const int i : {1, 7, 97, 999, 1000, 20001, 40000, 40033, 59997, 77777, 99999, 100000}) {
            const auto& ch = c.items[i - 1];
            QCOMPARE(ch->id(), QStringLiteral("m%1").arg(i));
            QCOMPARE(ch->number(), i % 7 == 0 ? i + 5000 : i);
            QCOMPARE(ch->name(), i % 97 == 0 ? QStringLiteral("Kanal %1").arg(i) : QStringLiteral("Kanal adı %1 HD").arg(i));
            QCOMPARE(ch->categoryId(), QStringLiteral("Grup %1").arg((i / 1000) % 13));
            QCOMPARE(ch->url(), QStringLiteral("http://stream.example/live/u/p/%1.ts").arg(i));
            QCOMPARE(ch->logo(), QStringLiteral("http://logo.example/%1.png").arg(i));
        }
        // the same text read with the pages behind the cursor released
        QCOMPARE(describe(M3uParser::parseConsuming(text)), describe(c));
    }

    // A list fed in pieces while it arrives reads as the whole text does, wherever the pieces end.
    void streamedInPieces_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("piece");
        QTest::newRow("small, one piece") << 300 << (1 << 20);
        // Seven bytes are fewer than any line of the text has, so pieces end inside lines,
        // attribute names and two-byte letters such as "ı".
        QTest::newRow("small, tiny pieces") << 300 << 7;
        QTest::newRow("several windows, network-sized pieces") << 100000 << 65536;
        QTest::newRow("several windows, odd pieces") << 100000 << 1000003;
    }
    void streamedInPieces() {
        QFETCH(int, entries);
        QFETCH(int, piece);
        const QByteArray text = largeList(entries);
        const QStringList whole = describe(M3uParser::parseUtf8(text));
        M3uStream stream;
        // The last piece is cut to what is left. The views point into text, which is declared
        // before the stream and outlives it.
        for (qsizetype at = 0; at < text.size(); at += piece)
            stream.feed(QByteArrayView(text).sliced(at, std::min<qsizetype>(piece, text.size() - at)));
        QCOMPARE(describe(stream.finish()), whole);
        QVERIFY(stream.startsM3u());
        QVERIFY(stream.hasEntries());
    }

    void lastCommaOutsideQuotes_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("at");
        QTest::newRow("quoted comma") << "a,b\",\"c" << 1;
        QTest::newRow("unclosed quote") << "\"a,b" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("several") << "x,y,z" << 3;
        QTest::newRow("after closed quotes") << "k=\"1,2\" v=\"3\",T,U" << 15;
        // The quote at 2 is not closed, so the comma at 4 counts as quoted and the one at 1 is the
        // answer.
        QTest::newRow("odd quotes at the end") << "a,\"b,c" << 1;
    }
    void lastCommaOutsideQuotes() {
        QFETCH(QString, line);
        QFETCH(int, at);
        // the text and the byte forms agree (the byte form walks back from the end)
        QCOMPARE(M3uParser::lastCommaOutsideQuotes(QStringView(line)), at);
        // The rows are plain ASCII, so a byte offset and a character index are the same number.
        QCOMPARE(M3uParser::lastCommaOutsideQuotes(QByteArrayView(line.toUtf8())), at);
    }
};

QTEST_GUILESS_MAIN(TestM3uParser)
#include "tst_m3uparser.moc"
