// SPDX-License-Identifier: GPL-3.0-or-later
// Stream addresses and request headers as real lists write them: the address suffix, the directive
// lines, the attributes, and what the parser keeps of them on each record.
#include "channel.h"
#include "m3uparser.h"
#include "requestheaders.h"
#include "streamaddress.h"

#include <QTest>

using namespace velmor;

namespace {
using Fields = RequestHeaders::Fields;
// Checks how request headers travel from the text of a list to a channel record. The tests follow
// that path: splitting an address from its suffix, deciding which addresses may be played and how
// they are written for the player, hiding secret values, parsing whole lists, and storing encoded
// headers in a record. Most run from tables filled by the slot with the _data ending. Header lists
// are compared as one text, "Name: value" joined by " | ", so names, values, order and number of
// fields are all checked at once.
QString fieldsText(const Fields& fields) {
    QStringList out;
    for (const auto& [n, v] : fields)
        out << QString::fromUtf8(n + ": " + v);
    return out.join(QLatin1String(" | "));
}
// The last line gets its newline too, so the parser sees it closed like the others. The text is
// read as UTF-8.
QString lines(std::initializer_list<const char*> ls) {
    QString s;
    for (const char* l : ls)
        s += QString::fromUtf8(l) + QLatin1Char('\n');
    return s;
}
} // namespace

// The class is defined in a .cpp file, so its moc output has to be included at the end for
// Q_OBJECT to link.
class TestStreamHeaders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitsTheSuffix_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("headers");
        QTest::addColumn<bool>("suffix");
        QTest::newRow("plain") << "http://h/s.m3u8" << "http://h/s.m3u8" << "" << false;
        QTest::newRow("user agent, percent-encoded")
            << "http://h/s.m3u8|User-Agent=Foo%20Bar" << "http://h/s.m3u8" << "User-Agent: Foo Bar" << true;
        // Fields part at "&", and a value may hold colons and slashes unencoded.
        QTest::newRow("two fields")
            << "http://host/stream.m3u8|User-Agent=Foo%20Bar&Referer=http://site/" << "http://host/stream.m3u8"
            << "User-Agent: Foo Bar | Referer: http://site/" << true;
        // Names are matched in any case and come out in their standard spelling, so "referrer"
        // becomes Referer. The written order is kept.
        QTest::newRow("referrer spelling, lower case")
            << "http://h/a.ts|referrer=http%3A%2F%2Fsite%2F&user-agent=VLC" << "http://h/a.ts"
            << "Referer: http://site/ | User-Agent: VLC" << true;
        // Values are decoded after the fields are split: a%3D1%3B%20b%3D2 stays one value and
        // turns into "a=1; b=2".
        QTest::newRow("several, cookie and origin")
            << "https://h/a.m3u8|Cookie=a%3D1%3B%20b%3D2&Origin=https://o&X-Forwarded-For=1.2.3.4"
            << "https://h/a.m3u8" << "Cookie: a=1; b=2 | Origin: https://o | X-Forwarded-For: 1.2.3.4" << true;
        // The text after this bar is no name=value pair, so the bar belongs to the address and
        // nothing is cut.
        QTest::newRow("bar inside the query") << "http://h/a.ts?token=a|b" << "http://h/a.ts?token=a|b" << ""
                                              << false;
        // The first bar stays in the query and the second starts the suffix, so cutting at the
        // first bar would lose part of the token.
        QTest::newRow("bar in the query, then a suffix")
            << "http://h/a.ts?token=a|b|User-Agent=X" << "http://h/a.ts?token=a|b" << "User-Agent: X" << true;
        // The shape name=value is not enough: b is not accepted as a header name here, so the
        // address stays whole.
        QTest::newRow("query pair after a bar is no header")
            << "http://h/a.ts?a=1|b=2" << "http://h/a.ts?a=1|b=2" << "" << false;
        // A bare bar at the end is still cut off. The suffix flag is true with no headers, so the
        // flag cannot be replaced by a test for an empty header list.
        QTest::newRow("empty suffix") << "http://h/s.m3u8|" << "http://h/s.m3u8" << "" << true;
        QTest::newRow("suffix on a panel address")
            << "http://p:8080/live/user/pass/101.ts|User-Agent=Smart%20TV"
            << "http://p:8080/live/user/pass/101.ts" << "User-Agent: Smart TV" << true;
        // %0D%0A decodes to a line break, which in a request would end this header and begin
        // another. It is removed after decoding, leaving one field with the value "AX-Evil: 1".
        QTest::newRow("line break in a value is dropped")
            << "http://h/a|User-Agent=A%0D%0AX-Evil:%201" << "http://h/a" << "User-Agent: AX-Evil: 1" << true;
    }
    void splitsTheSuffix() {
        QFETCH(QString, written);
        QFETCH(QString, address);
        QFETCH(QString, headers);
        QFETCH(bool, suffix);
        const StreamAddress parts = StreamAddress::split(written);
        QCOMPARE(parts.address, address);
        QCOMPARE(fieldsText(parts.headers), headers);
        QCOMPARE(parts.hasSuffix, suffix);
    }

    void judgesOnlySchemeAndHost_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("playable");
        // Read for playable rows alone; the refused ones leave it empty.
        QTest::addColumn<QByteArray>("forPlayer");
        // The space is encoded, while the bar, caret and stray percent in the next rows pass
        // through unchanged. Refusing such addresses would lose entries that real lists contain.
        QTest::newRow("raw space") << "http://h/a b.ts" << true << QByteArray("http://h/a%20b.ts");
        QTest::newRow("bar in query") << "http://h/x?token=a|b" << true << QByteArray("http://h/x?token=a|b");
        QTest::newRow("caret") << "http://h/x?a=^b" << true << QByteArray("http://h/x?a=^b");
        QTest::newRow("lone percent") << "http://h/%zz.ts" << true << QByteArray("http://h/%zz.ts");
        // An existing %20 must not be encoded again into %2520, which would name a different path.
        QTest::newRow("already encoded") << "http://h/a%20b.ts" << true << QByteArray("http://h/a%20b.ts");
        // Characters outside ASCII become their percent-encoded UTF-8 bytes: ç is C3 A7.
        QTest::newRow("non-ASCII path") << "http://h/kanal/ç.ts" << true << QByteArray("http://h/kanal/%C3%A7.ts");
        QTest::newRow("user info and port") << "http://u:p@h:81/a" << true << QByteArray("http://u:p@h:81/a");
        QTest::newRow("IPv6") << "http://[::1]:8080/a" << true << QByteArray("http://[::1]:8080/a");
        QTest::newRow("udp multicast") << "udp://@239.0.0.1:1234" << true << QByteArray("udp://@239.0.0.1:1234");
        // The scheme is recognised in any case, yet handed on as written.
        QTest::newRow("rtp") << "RTP://239.0.0.1:5004" << true << QByteArray("RTP://239.0.0.1:5004");
        // This row and the next two name a local path; a list must not be able to make the player
        // open one.
        QTest::newRow("file") << "file:///etc/passwd" << false << QByteArray();
        QTest::newRow("path") << "/etc/passwd" << false << QByteArray();
        QTest::newRow("edl") << "edl://%20;/etc/passwd" << false << QByteArray();
        QTest::newRow("no host") << "http:///x" << false << QByteArray();
        // The part before "@" is user info, so nothing is left to serve as host. In the udp row
        // above it is the other way round: empty user info, but a host.
        QTest::newRow("only user info") << "http://user@/x" << false << QByteArray();
        QTest::newRow("empty") << "" << false << QByteArray();
    }
    void judgesOnlySchemeAndHost() {
        QFETCH(QString, address);
        QFETCH(bool, playable);
        QFETCH(QByteArray, forPlayer);
        QCOMPARE(StreamAddress::isPlayable(address), playable);
        if (playable) QCOMPARE(StreamAddress::forPlayer(address), forPlayer);
    }

    void redactsWhatLooksLikeASecret_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("shown");
        // A long value with spaces and brackets is still shown whole, so length alone does not
        // hide it.
        QTest::newRow("browser agent") << QByteArray("User-Agent")
                                       << QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36")
                                       << QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36");
        QTest::newRow("referrer") << QByteArray("Referer") << QByteArray("http://site/")
                                  << QByteArray("http://site/");
        // Cookie and Authorization are hidden by name, however short the value; the lower-case
        // name in the next row shows that case does not matter.
        QTest::newRow("cookie") << QByteArray("Cookie") << QByteArray("a=1") << QByteArray("***");
        QTest::newRow("authorization") << QByteArray("authorization") << QByteArray("Bearer x")
                                       << QByteArray("***");
        // The same header is shown in the row above; here the 20-character mix of letters and
        // digits in the query hides the value, and all of it, not just the token.
        QTest::newRow("token in a referrer")
            << QByteArray("Referer") << QByteArray("http://site/p?t=ab12cd34ef56gh78ij90") << QByteArray("***");
        QTest::newRow("session id") << QByteArray("X-Session") << QByteArray("9f8e7d6c5b4a39281706")
                                    << QByteArray("***");
    }
    void redactsWhatLooksLikeASecret() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, shown);
        QCOMPARE(RequestHeaders::redactedValue(name, value), shown);
    }

    void parserKeepsEachForm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("headers"); // per channel, in order
        QTest::addColumn<QString>("listWide");
        QTest::newRow("none") << lines({"#EXTM3U", "#EXTINF:-1,A", "http://h/a"}) << QStringList{""} << "";
        // Directive lines belong to the next address line. B comes out empty, so what was
        // collected has to be cleared once A's address is read.
        QTest::newRow("extvlcopt after extinf")
            << lines({"#EXTM3U", "#EXTINF:-1,A", "#EXTVLCOPT:http-user-agent=Foo Bar",
                      "#EXTVLCOPT:http-referrer=http://site/", "http://h/a", "#EXTINF:-1,B", "http://h/b"})
            << QStringList{"User-Agent: Foo Bar | Referer: http://site/", ""} << "";
        // The directive may also come first, so an #EXTINF line must not clear what was collected
        // before it.
        QTest::newRow("extvlcopt before extinf")
            << lines({"#EXTM3U", "#EXTVLCOPT:http-user-agent=UA", "#EXTINF:-1,A", "http://h/a"})
            << QStringList{"User-Agent: UA"} << "";
        QTest::newRow("unknown extvlcopt and kodiprop are ignored")
            << lines({"#EXTM3U", "#EXTINF:-1,A", "#EXTVLCOPT:network-caching=1000",
                      "#KODIPROP:inputstream.adaptive.manifest_type=hls", "#EXTVLCOPT:program=3", "http://h/a"})
            << QStringList{""} << "";
        // The directive carries a JSON object; semicolons and commas inside its strings are part
        // of the values.
        QTest::newRow("exthttp")
            << lines({"#EXTM3U", "#EXTINF:-1,A", "#EXTHTTP:{\"cookie\":\"s=1; t=2\",\"user-agent\":\"UA, 2\"}",
                      "http://h/a"})
            << QStringList{"Cookie: s=1; t=2 | User-Agent: UA, 2"} << "";
        QTest::newRow("extinf attributes")
            << lines({"#EXTM3U", "#EXTINF:-1 user-agent=\"UA\" referrer=\"http://r/\" group-title=\"G\",A", "http://h/a"})
            << QStringList{"User-Agent: UA | Referer: http://r/"} << "";
        // List-wide headers are kept once on the catalogue and not copied into channels: A stays
        // empty, and B holds its own agent without the list's referrer. Whoever needs the full set
        // has to combine the two.
        QTest::newRow("list-wide default, an entry over it")
            << lines({"#EXTM3U user-agent=\"List\" referer=\"http://list/\"", "#EXTINF:-1,A", "http://h/a",
                      "#EXTINF:-1 user-agent=\"Own\",B", "http://h/b"})
            << QStringList{"", "User-Agent: Own"} << "User-Agent: List | Referer: http://list/";
        // The line replaces the attribute's value instead of adding a second User-Agent.
        QTest::newRow("lines win over attributes")
            << lines({"#EXTM3U", "#EXTINF:-1 user-agent=\"Attr\",A", "#EXTVLCOPT:http-user-agent=Line",
                      "http://h/a"})
            << QStringList{"User-Agent: Line"} << "";
        // The separator yields no channel, so one entry is expected; its headers must go with it,
        // or A would inherit them.
        QTest::newRow("headers of a dropped separator do not pass on")
            << lines({"#EXTM3U", "#EXTINF:-1,===== SPOR =====", "#EXTVLCOPT:http-user-agent=X", "http://h/sep",
                      "#EXTINF:-1,A", "http://h/a"})
            << QStringList{""} << "";
    }
    void parserKeepsEachForm() {
        QFETCH(QString, text);
        QFETCH(QStringList, headers);
        QFETCH(QString, listWide);
        const ChannelCatalog c = M3uParser::parse(text);
        // Comes before the loop because a failed QCOMPARE leaves the test, which keeps the index
        // below within the list.
        QCOMPARE(c.items.size(), headers.size());
        for (qsizetype i = 0; i < headers.size(); ++i)
            QCOMPARE(fieldsText(RequestHeaders::decode(c.items[i]->requestHeaders())), headers[i]);
        // An empty header store decodes to no fields and so to an empty text, which is how the
        // rows write "none".
        QCOMPARE(fieldsText(RequestHeaders::decode(c.requestHeaders)), listWide);
        // The other fields read as before: the name is the title, the address the line as written.
        QCOMPARE(c.items[0]->url().left(9), QStringLiteral("http://h/"));
    }

    // Headers live behind the logo and the guide fields in the record's one buffer; the logo, the
    // address and the guide fields stay whole.
    void aRecordKeepsLogoAndHeadersApart() {
        // Records hold headers in this encoded form; it is handed to the constructor and must come
        // back byte for byte.
        const QByteArray h = RequestHeaders::encode({{"User-Agent", "UA"}});
        // Logo, guide fields and headers are all filled here, since a wrong boundary between
        // neighbours in the buffer would show up as text running from one into the next.
        const ChannelGuide guide{"kanal.tr", "http://a/{utc}", CatchupKind::append, 3};
        const Channel with(Channel::NumberedId{'m', 1}, 1, "Ad", "http://l/1.png", QStringLiteral("g"),
                           "http://h/a", std::nullopt, std::nullopt, guide, h);
        QCOMPARE(with.logo(), std::optional<QString>(QStringLiteral("http://l/1.png")));
        QCOMPARE(with.url(), QStringLiteral("http://h/a"));
        QCOMPARE(with.requestHeaders(), QByteArrayView(h));
        QCOMPARE(with.epgId(), QByteArrayView("kanal.tr"));
        QCOMPARE(with.catchupSource(), QByteArrayView("http://a/{utc}"));
        QCOMPARE(with.catchupDays(), 3);
        // The guide and header arguments can be left out, and an empty logo text then reads as no
        // logo instead of an empty address.
        const Channel without(Channel::NumberedId{'m', 2}, 2, "Ad", "", QStringLiteral("g"), "http://h/b");
        QVERIFY(!without.logo());
        QVERIFY(without.requestHeaders().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStreamHeaders)
#include "tst_streamheaders.moc"
