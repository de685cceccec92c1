// SPDX-License-Identifier: GPL-3.0-or-later
// Reading panel answers: the windowed list decoder, the lenient value readers and the record rules.
#include "errors.h"
#include "fieldlimits.h"
#include "jsondecode.h"
#include "xtreamclient.h"

#include <QTest>

using namespace velmor;

// Feeds raw panel answers to JsonDecode, the json readers and XtreamClient's static and const
// decoders, and compares what comes out, with no network in between. A slot whose name ends in
// _data fills a table, and Qt Test then runs the slot it is named after once per row, which reads
// the row with QFETCH. elementsOf turns a list answer, or the way it failed, into a list of
// strings that a row can state, and movieList builds bodies large enough to be read in several
// windows. The slots share no state, so each can run alone and in any order. Where a client object
// is needed it gets a null network manager, as only decoding and address building are exercised.
class TestPanelDecode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listShapes_data();
    void listShapes();
    void windowedList();
    void windowedListWithOddValues();
    void integers_data();
    void integers();
    void textForms();
    void liveRules();
    void movieRules();
    void seriesRules();
    void seriesInfoShapes();
    void movieInfoFallbacks();
    void shortEpgEntries();
    void shortEpgLongTitles_data();
    void shortEpgLongTitles();
    void addresses_data();
    void addresses();
    void credentialsInAddresses();
};

namespace {

// Elements of a list answer as minified JSON, or "refused"/"other"/"invalid".
QStringList elementsOf(QByteArray body) {
    QStringList out;
    try {
        // Each element is turned into text inside the callback, because a simdjson element is only
        // a view into its parser's document and must not be kept once that document is gone.
        const auto shape = JsonDecode::forEachElement(
            body, [&](simdjson::dom::element e) { out << QString::fromStdString(simdjson::minify(e)); });
        // The shape is known only when the call returns, so the markers replace whatever was
        // collected. A real empty list gives an empty result, which differs from each of the
        // markers.
        if (shape == JsonDecode::ListShape::refused) return {QStringLiteral("refused")};
        if (shape == JsonDecode::ListShape::other) return {QStringLiteral("other")};
    } catch (const XtreamException& e) {
        // Rows that expect "invalid" also pin the sentence shown to the user: the right exception
        // type with another text comes out as "wrong message" and fails the row.
        if (e.message() != QStringLiteral("Sunucu geçersiz yanıt verdi"))
            return {QStringLiteral("wrong message")};
        // Elements collected before the fault are dropped, so [1,2,] gives "invalid" alone and not
        // 1, 2 and a marker.
        return {QStringLiteral("invalid")};
    }
    return out;
}

// Builds n movies with the ids from to from + n - 1, so that two lists can be joined end to end
// without a gap in the ids. movieList(2, 5) holds the movies 5 and 6; n = 0 gives a bare [].
QByteArray movieList(int n, int from = 1) {
    QByteArray b = "[";
    for (int i = from; i < from + n; ++i) {
        // Compared with from and not with 1, or a list that starts at a later id would open with a
        // comma and be invalid JSON.
        if (i > from) b += ',';
        // The name and the "extra" object carry commas, brackets and escaped quotes inside
        // strings, so a splitter that counts brackets without following strings would cut the
        // element in the wrong place. The J delimiter is needed because the text itself contains a
        // closing parenthesis followed by a quote, which would end a plain raw string. The
        // category is i % 7, which spreads the movies over seven categories.
        b += R"({"num":)" + QByteArray::number(i) + R"(,"name":"Film )" + QByteArray::number(i) +
             R"J( [x,\"y\"] (2001)","stream_id":)J" + QByteArray::number(i) +
             R"(,"stream_icon":"https://i/)" + QByteArray::number(i) + R"(.jpg","rating":"5","added":")" +
             QByteArray::number(1600000000 + i) + R"(","category_id":")" + QByteArray::number(i % 7) +
             R"(","container_extension":"mkv","extra":{"a":[1,2,{"b":"]}"}]}})";
    }
    return b + "]";
}

} // namespace

void TestPanelDecode::listShapes_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");
    // Decodes the expected texts as UTF-8, so rows can spell replacement characters and emoji as
    // plain byte escapes.
    const auto L = [](std::initializer_list<const char*> v) {
        QStringList l;
        for (const char* s : v)
            l << QString::fromUtf8(s);
        return l;
    };
    QTest::newRow("empty array") << QByteArray(" [ ] \n") << QStringList();
    QTest::newRow("scalars") << QByteArray("[1, \"a\" ,null]") << L({"1", "\"a\"", "null"});
    // Commas and brackets count only outside strings, and an escaped quote does not close its
    // string. The first element here is the string a,]" and the second an object whose value is
    // made of brackets.
    QTest::newRow("brackets in strings")
        << QByteArray(R"(["a,]\"", {"k":"}{["}])") << L({R"("a,]\"")", R"({"k":"}{["})"});
    // The two backslashes form one escaped backslash, so the quote behind them does close the
    // string and 2 is an element of its own. Looking only at the one character before the quote
    // would read on into the rest of the list.
    QTest::newRow("escaped backslash before quote") << QByteArray(R"(["a\\",2])") << L({R"("a\\")", "2"});
    // An object with a user_info object inside is the panel's refusal, whatever "auth" says. With
    // any other kind of value under that key, as in the next row, it is just an answer that is not
    // a list.
    QTest::newRow("user_info object") << QByteArray(R"({"user_info":{"auth":0}})") << L({"refused"});
    QTest::newRow("user_info not an object") << QByteArray(R"({"user_info":1})") << L({"other"});
    QTest::newRow("object") << QByteArray("{}") << L({"other"});
    QTest::newRow("null") << QByteArray("null") << L({"other"});
    // No body at all is a failure and not an empty list, so a blank answer cannot pass for a panel
    // without channels.
    QTest::newRow("empty body") << QByteArray("") << L({"invalid"});
    QTest::newRow("html page") << QByteArray("<html><body>Error</body></html>") << L({"invalid"});
    QTest::newRow("trailing comma") << QByteArray("[1,2,]") << L({"invalid"});
    QTest::newRow("leading comma") << QByteArray("[,1]") << L({"invalid"});
    QTest::newRow("wrong closing bracket") << QByteArray("[1}") << L({"invalid"});
    QTest::newRow("mismatch inside") << QByteArray(R"([{"a":[1}])") << L({"invalid"});
    QTest::newRow("garbage after") << QByteArray("[1] x") << L({"invalid"});
    // The first element is complete and well formed, yet the answer as a whole must fail: a list
    // cut off in transit may not be shown as a shorter one.
    QTest::newRow("never closed") << QByteArray(R"([{"a":1},{"b":)") << L({"invalid"});
    QTest::newRow("open string") << QByteArray(R"(["abc)") << L({"invalid"});
    QTest::newRow("bad literal") << QByteArray("[tru]") << L({"invalid"});
    // Legal JSON that simdjson cannot hold is read all the same.
    QTest::newRow("lone surrogates")
        << QByteArray(R"(["A \ud83d","\udc00x","\ud83d\u0041","\ud83d\ude00",{"\ud83d":1}])")
        << L({"\"A \xef\xbf\xbd\"", "\"\xef\xbf\xbdx\"",
              "\"\xef\xbf\xbd"
              "A\"",
              "\"\xf0\x9f\x98\x80\"", "{\"\xef\xbf\xbd\":1}"});
    // Integers outside the 64-bit ranges and decimals too large for a double are handed on as
    // strings with their digits unchanged. The borders stay numbers: -9223372036854775808 fits a
    // signed and 18446744073709551615 an unsigned integer, while one step below the first does
    // not. 1.5e-400 is too small instead of too large and becomes 0.0.
    QTest::newRow("numbers that do not fit")
        << QByteArray("[99999999999999999999999,-9223372036854775809,18446744073709551615,"
                      "-9223372036854775808,1e400,-1.5E+400,1.5e-400,2]")
        << L({R"("99999999999999999999999")", R"("-9223372036854775809")", "18446744073709551615",
              "-9223372036854775808", R"("1e400")", R"("-1.5E+400")", "0.0", "2"});
    // The tolerance for oversized numbers must not loosen the grammar: 1e400 alone is accepted,
    // but 1.2.3 next to it still fails the list. The next row checks the same for 01, since JSON
    // allows no leading zero.
    QTest::newRow("bad number beside a big one") << QByteArray("[1e400,1.2.3]") << L({"invalid"});
    QTest::newRow("leading zero") << QByteArray("[1e400,01]") << L({"invalid"});
    QTest::newRow("bad escape beside a lone surrogate")
        << QByteArray(R"(["\ud83d","\uZZZZ"])") << L({"invalid"});
    // The digits alone would be turned into a string, so the character after them has to be
    // checked too, or 99999999999999999999999x would slip through as a number.
    QTest::newRow("big number glued to a letter")
        << QByteArray("[99999999999999999999999x]") << L({"invalid"});
    // The byte FF cannot occur in UTF-8. It becomes U+FFFD, written here as EF BF BD, and the
    // element is kept.
    QTest::newRow("malformed utf-8 is replaced") << QByteArray("[\"a\xff\"]") << L({"\"a\xef\xbf\xbd\""});
}
void TestPanelDecode::listShapes() {
    // QFETCH finds a column by the variable's name and type, so both must match the addColumn
    // calls of the _data slot.
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    QCOMPARE(elementsOf(body), expected);
}

// A list larger than one window gives every element once, in order, and a fault in a late
// window still fails the whole answer.
void TestPanelDecode::windowedList() {
    const QByteArray body = movieList(20000);
    // Guards the premise of the test: should the threshold be raised, this fails instead of
    // leaving a test that passes without covering a large body.
    QVERIFY(body.size() > 4 * JsonDecode::backgroundThreshold);
    // The category list is empty on purpose, so the seven categories counted below are made from
    // the movies' own category ids.
    const MovieCatalog c = XtreamClient::decodeMovies("[]", body);
    QCOMPARE(c.items.size(), 20000);
    // Ids start at 1, so index i holds id i + 1. The samples are the first two, one from the
    // middle and the last; in the name the JSON escapes have become plain quotes.
    for (int i : {0, 1, 9999, 19999}) {
        QCOMPARE(c.items[i]->streamId(), i + 1);
        QCOMPARE(c.items[i]->name(), QStringLiteral("Film %1 [x,\"y\"] (2001)").arg(i + 1));
    }
    // The counts of the categories must add up to the number of movies, as each movie belongs to
    // one category.
    qint64 total = 0;
    for (const auto& cat : c.categories)
        total += cat->count();
    QCOMPARE(total, 20000);
    QCOMPARE(c.categories.size(), 7);

    QByteArray broken = body;
    // Takes off the closing bracket and appends an element whose object is closed by ] instead of
    // }. The fault thus lies behind 20000 good elements, at the very end of the body.
    broken.chop(1);
    broken += R"(,{"stream_id":1,"name":"x"]])";
    QCOMPARE(elementsOf(broken), QStringList{QStringLiteral("invalid")});
    // The same fault found by the windows read side by side.
    bool refused = false;
    // The flag is set only for the expected sentence, so a decode that returns normally and one
    // that fails with another text both end in a failed check.
    try {
        XtreamClient::decodeMovies("[]", broken);
    } catch (const XtreamException& e) {
        refused = e.message() == QStringLiteral("Sunucu geçersiz yanıt verdi");
    }
    QVERIFY(refused);
}

// One value simdjson cannot hold spoils neither the windowed list read side by side nor the
// element that carries it.
void TestPanelDecode::windowedListWithOddValues() {
    // Joins three parts into one list: the first loses its closing bracket, the last its opening
    // one through mid(1), and three odd elements stand between them. The ids run on without a gap,
    // 1 to 10000, 10001 to 10003 and 10004 to 20003, so the loop over the ids checks order and
    // completeness across the joins.
    QByteArray body = movieList(10000);
    body.chop(1);
    body +=
        R"(,{"stream_id":10001,"name":"A \ud83d","category_id":"3","rating":"7","container_extension":"avi"},)"
        R"({"stream_id":10002,"name":"B","added":99999999999999999999999,"category_id":"3"},)"
        R"({"stream_id":10003,"name":"C","rating":1e400,"category_id":"3"},)" +
        movieList(10000, 10004).mid(1);
    QVERIFY(body.size() > 4 * JsonDecode::backgroundThreshold);
    const MovieCatalog c = XtreamClient::decodeMovies("[]", body);
    QCOMPARE(c.items.size(), 20003);
    for (int i = 0; i < c.items.size(); ++i)
        QCOMPARE(c.items[i]->streamId(), i + 1);
    // Index 10000 is the element with the lone surrogate. Only that character is replaced; the
    // category, rating and extension after it are read as usual.
    const auto& a = *c.items[10000];
    QCOMPARE(a.name(), QStringLiteral("A \uFFFD"));
    QCOMPARE(a.categoryId(), QStringLiteral("3"));
    QCOMPARE(a.rating(), std::optional<double>(7));
    QCOMPARE(a.containerExtension(), QStringLiteral("avi"));
    QCOMPARE(c.items[10001]->name(), QStringLiteral("B"));
    // A number that fits no 64-bit integer, or no double in the case of the rating, empties its
    // own field while the movie stays in the list.
    QVERIFY(!c.items[10001]->addedAt());
    QCOMPARE(c.items[10002]->name(), QStringLiteral("C"));
    QVERIFY(!c.items[10002]->rating());
    QCOMPARE(c.items[20002]->name(), QStringLiteral("Film 20003 [x,\"y\"] (2001)"));
}

// The value column counts only where reads is true; the zeros in the refused rows are fillers.
void TestPanelDecode::integers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("reads");
    QTest::newRow("plain") << "42" << qint64(42) << true;
    QTest::newRow("spaces and sign") << " +7 " << qint64(7) << true;
    QTest::newRow("negative") << "-12" << qint64(-12) << true;
    // The lowest value has no positive counterpart, so reading the digits first and negating
    // afterwards would overflow. The next row is one above the highest value and must be refused,
    // not wrapped or clamped.
    QTest::newRow("min") << "-9223372036854775808" << std::numeric_limits<qint64>::min() << true;
    QTest::newRow("overflow") << "9223372036854775808" << qint64(0) << false;
    // A fraction is refused and not cut down to 1, so an id such as 1.5 cannot turn into the id of
    // another entry.
    QTest::newRow("fraction") << "1.5" << qint64(0) << false;
    QTest::newRow("letters") << "abc" << qint64(0) << false;
    QTest::newRow("empty") << "" << qint64(0) << false;
    QTest::newRow("sign only") << "-" << qint64(0) << false;
}
void TestPanelDecode::integers() {
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QFETCH(bool, reads);
    // The bytes need a name of their own: the string view only points at them, and a temporary
    // would be gone before the result is checked.
    const QByteArray utf8 = text.toUtf8();
    const auto n = json::readInt(std::string_view(utf8.constData(), size_t(utf8.size())));
    QCOMPARE(n.has_value(), reads);
    // Reading an empty optional is undefined, so the value is looked at only in rows that expect
    // one. Where the two disagree, the QCOMPARE above has already left the function.
    if (reads) QCOMPARE(*n, value);
}

// Text forms as the readers see them: numbers of any JSON type, strings, null and missing.
void TestPanelDecode::textForms() {
    const JsonValue v = JsonDecode::parse(
        R"({"i":12,"d":12.0,"f":7.5,"s":" x ","n":null,"b":true,"o":{"a":1},"big":100000.0,"e":1e9,"t":1.5e-3})");
    std::string scratch;
    // The text is copied into a string of its own straight away, because the next call writes to
    // the same scratch buffer.
    const auto tf = [&](const char* k) {
        return QString::fromStdString(std::string(json::textForm(v[k].raw(), scratch)));
    };
    // A decimal without a fraction loses its ".0", so 12 and 12.0 read as the same id.
    QCOMPARE(tf("i"), QStringLiteral("12"));
    QCOMPARE(tf("d"), QStringLiteral("12"));
    QCOMPARE(tf("f"), QStringLiteral("7.5"));
    // decimals that are whole numbers stay plain digits, so ids and times still read
    QCOMPARE(tf("big"), QStringLiteral("100000"));
    QCOMPARE(tf("e"), QStringLiteral("1000000000"));
    QCOMPARE(tf("t"), QStringLiteral("0.0015"));
    QCOMPARE(json::secs(v["e"].raw()), std::optional<qint64>(1000000000));
    QCOMPARE(tf("s"), QStringLiteral(" x "));
    // A null value and a missing key both give the word null here. Code that wants text for
    // display has to go through textOrEmpty, which gives nothing for either, as checked below.
    QCOMPARE(tf("n"), QStringLiteral("null"));
    QCOMPARE(tf("b"), QStringLiteral("true"));
    QCOMPARE(tf("o"), QStringLiteral(R"({"a":1})"));
    QCOMPARE(tf("missing"), QStringLiteral("null"));
    QVERIFY(json::textOrEmpty(v["n"].raw(), scratch).empty());
    QVERIFY(json::textOrEmpty(v["missing"].raw(), scratch).empty());
    // textForm keeps the blanks around " x ", while nonEmpty trims them.
    QCOMPARE(json::nonEmpty(v["s"].raw()), std::optional<QString>(QStringLiteral("x")));
    QCOMPARE(json::rating(v["f"].raw()), std::optional<double>(7.5));
    QCOMPARE(json::secs(v["d"].raw()), std::optional<qint64>(12));
}

void TestPanelDecode::liveRules() {
    const XtreamClient c(QStringLiteral("http://h:1"), QStringLiteral("u"), QStringLiteral("p"), nullptr);
    const ChannelCatalog cat = c.decodeLive(R"([{"category_id":5,"category_name":"Beş"},{"category_id":"6"},
                                                {"category_id":"7","category_name":"Boş"}])",
                                            R"([{"stream_id":"abc","name":"Skipped"},
                                                {"stream_id":1,"name":"  Bir  ","category_id":"5","num":"x","added":"0"},
                                                "not an object",
                                                {"stream_id":" 2 ","name":"","category_id":"6","num":"40","added":"1700000000"},
                                                {"stream_id":3,"name":"===== SPOR =====","category_id":"5"},
                                                {"stream_id":4,"name":"Dört","category_id":"99","stream_icon":"logo.png"},
                                                {"stream_id":5,"name":"Beş","stream_icon":"http://l/5.png"}])");
    // Three of the seven entries are dropped: the id "abc" is not a number, one entry is a bare
    // string, and "===== SPOR =====" is a heading and no channel although its id is valid.
    QCOMPARE(cat.items.size(), 4);
    const Channel& a = *cat.items[0];
    QCOMPARE(a.id(), QStringLiteral("x1"));
    QCOMPARE(a.name(), QStringLiteral("Bir"));
    QCOMPARE(a.number(), 1); // "num" does not read: position among kept channels
    QCOMPARE(a.url(), QStringLiteral("http://h:1/live/u/p/1.m3u8"));
    // An "added" of "0" means no date for a channel, whereas the movie rules below keep the same
    // text as the first second of 1970.
    QVERIFY(!a.addedAt());
    const Channel& b = *cat.items[1];
    // A channel without a name is kept and named after its id, unlike a movie, which is dropped
    // when its name is blank. The id itself was sent as " 2 " and is read despite the blanks.
    QCOMPARE(b.name(), QStringLiteral("Kanal 2"));
    QCOMPARE(b.number(), 40);
    QCOMPARE(b.streamId(), std::optional<qint64>(2));
    QCOMPARE(b.addedAt()->toSecsSinceEpoch(), 1700000000);
    // An id that is not in the category list stays on the channel, and a category is made for it.
    // "logo.png" is no web address, so the channel is left without a logo.
    QCOMPARE(cat.items[2]->categoryId(), QStringLiteral("99"));
    QVERIFY(!cat.items[2]->logo());
    QCOMPARE(cat.items[3]->categoryId(), QString());
    QCOMPARE(cat.items[3]->logo(), std::optional<QString>(QStringLiteral("http://l/5.png")));

    QStringList cats;
    // Writes each category as id=name:count to check order, names and counts in one comparison.
    // Listed categories come first in the panel's order, then those made from channels. Category 7
    // has no channel and is left out, 6 came without a name and gets a general one, and the
    // unlisted 99 and the empty id each get an entry of their own.
    for (const auto& k : cat.categories)
        cats << QStringLiteral("%1=%2:%3").arg(k->id(), k->name()).arg(k->count());
    QCOMPARE(cats, (QStringList{QStringLiteral("5=Beş:1"), QStringLiteral("6=Kategori:1"),
                                QStringLiteral("99=Diğer:1"), QStringLiteral("=Diğer:1")}));
}

void TestPanelDecode::movieRules() {
    const MovieCatalog cat = XtreamClient::decodeMovies(
        R"([{"category_id":"1","category_name":"Bir"},{"category_id":"1","category_name":"Yeni ad"}])",
        R"([{"stream_id":10,"name":"Ten","stream_icon":"  http://p/10.jpg  ","rating":"7.5","added":"0","category_id":"1"},
            {"stream_id":11,"name":"Eleven","rating":"0","container_extension":"mkv","stream_icon":"ftp://x"},
            {"stream_id":12,"name":"Twelve","rating":"abc","added":"x"},
            {"stream_id":13,"name":"   "},
            {"name":"no id"},
            [1,2]])");
    // Half of the six entries go: one has a blank name, one has no id and one is an array instead
    // of an object.
    QCOMPARE(cat.items.size(), 3);
    const Movie& m = *cat.items[0];
    QCOMPARE(m.poster(), std::optional<QString>(QStringLiteral("http://p/10.jpg")));
    // Without an extension in the answer the movie counts as mp4, which then ends its address
    // below.
    QCOMPARE(m.containerExtension(), QStringLiteral("mp4"));
    QCOMPARE(m.rating(), std::optional<double>(7.5));
    QCOMPARE(m.addedAt()->toSecsSinceEpoch(), 0);
    const XtreamClient c(QStringLiteral("http://h"), QStringLiteral("u"), QStringLiteral("p"), nullptr);
    QCOMPARE(c.movieUrl(m), QStringLiteral("http://h/movie/u/p/10.mp4"));
    // A rating of "0" stands for not rated, and an ftp address is not taken as a poster.
    QVERIFY(!cat.items[1]->rating());
    QVERIFY(!cat.items[1]->poster());
    QCOMPARE(cat.items[1]->containerExtension(), QStringLiteral("mkv"));
    QVERIFY(!cat.items[2]->rating());
    QVERIFY(!cat.items[2]->addedAt());
    // The two entries for id 1 make one category under the later name. Movies 11 and 12 name no
    // category and share the second one.
    QCOMPARE(cat.categories.size(), 2);
    QCOMPARE(cat.categories[0]->name(), QStringLiteral("Yeni ad")); // a repeated id keeps its place
    QCOMPARE(cat.categories[0]->count(), 1);
    QCOMPARE(cat.categories[1]->name(), QStringLiteral("Diğer"));
}

void TestPanelDecode::seriesRules() {
    const SeriesCatalog cat = XtreamClient::decodeSeries(
        "[]",
        R"([{"series_id":1,"name":"A","releaseDate":"2019-05-01","last_modified":"0","plot":"  ","genre":"Dram"},
                  {"series_id":"2","name":"B","release_date":"2018","last_modified":"1650000000"},
                  {"series_id":3,"name":"C","releaseDate":null,"release_date":"x"}])");
    QCOMPARE(cat.items.size(), 3);
    // The year is taken from a full date as well as from a bare year, and under either spelling of
    // the key.
    QCOMPARE(cat.items[0]->releaseYear(), std::optional<int>(2019));
    QVERIFY(!cat.items[0]->lastModified());
    QVERIFY(!cat.items[0]->plot());
    QCOMPARE(cat.items[0]->genre(), std::optional<QString>(QStringLiteral("Dram")));
    QCOMPARE(cat.items[1]->releaseYear(), std::optional<int>(2018));
    QCOMPARE(cat.items[1]->lastModified()->toSecsSinceEpoch(), 1650000000);
    // A null "releaseDate" beside an unreadable "release_date" leaves the year empty and keeps the
    // series.
    QVERIFY(!cat.items[2]->releaseYear());
}

void TestPanelDecode::seriesInfoShapes() {
    // The same three episodes in both shapes panels use: an object keyed by season, and a list of
    // lists. Season 2 comes first, the episodes of season 1 are out of order, and the entry "x" is
    // no list and has to be skipped.
    const QByteArray asObject = R"({"episodes":{"2":[{"id":"21","episode_num":1,"season":"2"}],
                                                "1":[{"id":"12","episode_num":"2","title":"Final HD"},{"id":"11","episode_num":1}],
                                                "x":"not a list"}})";
    const QByteArray asArrays = R"({"episodes":[[{"id":"21","episode_num":1,"season":2}],
                                                [{"id":"12","episode_num":"2","title":"Final HD"},{"id":"11","episode_num":1}]]})";
    // Flattens the result to season:id:code:title in stored order, so one comparison covers
    // grouping, sorting and titles.
    const auto dump = [](const SeriesInfo& s) {
        QStringList out;
        for (const auto& [season, list] : s.episodes)
            for (const Episode& e : list)
                out << QStringLiteral("%1:%2:%3:%4").arg(season).arg(e.id, e.code(), e.title);
        return out;
    };
    const QStringList a = dump(XtreamClient::readSeriesInfo(JsonDecode::parse(asObject), {}, {}));
    // Seasons keep the order in which they were seen, 2 before 1, while the episodes within a
    // season are sorted by number, 11 before 12. A missing title is made from the number, and the
    // "HD" mark is taken off "Final HD".
    QCOMPARE(a, (QStringList{QStringLiteral("2:21:S02B01:Bölüm 1"), QStringLiteral("1:11:S01B01:Bölüm 1"),
                             QStringLiteral("1:12:S01B02:Final")}));
    // The season is the episode's own "season" in both forms.
    const QStringList b = dump(XtreamClient::readSeriesInfo(JsonDecode::parse(asArrays), {}, {}));
    QCOMPARE(b, a);

    // In a flat list without numbers the episodes are counted by position and go to season 1. The
    // id null and the entry without an id are dropped.
    const SeriesInfo numbered = XtreamClient::readSeriesInfo(
        JsonDecode::parse(R"({"episodes":[{"id":1},{"id":2,"season":"1"},{"id":3},{"id":null},{"noid":1}]})"),
        {}, {});
    QCOMPARE(dump(numbered),
             (QStringList{QStringLiteral("1:1:S01B01:Bölüm 1"), QStringLiteral("1:2:S01B02:Bölüm 2"),
                          QStringLiteral("1:3:S01B03:Bölüm 3")}));

    // A list where the details belong gives empty details and no exception.
    const SeriesInfo fromArray = XtreamClient::readSeriesInfo(JsonDecode::parse("[1,2]"), {}, {});
    QVERIFY(fromArray.episodes.isEmpty());
    QVERIFY(!fromArray.plot);

    // The blank plot and the missing genre are filled from the values passed in. The backdrop has
    // no such substitute, so an empty list leaves it unset.
    const SeriesInfo fallback =
        XtreamClient::readSeriesInfo(JsonDecode::parse(R"({"info":{"plot":" ","backdrop_path":[]}})"),
                                     QStringLiteral("own plot"), QStringLiteral("own genre"));
    QCOMPARE(fallback.plot, std::optional<QString>(QStringLiteral("own plot")));
    QCOMPARE(fallback.genre, std::optional<QString>(QStringLiteral("own genre")));
    QVERIFY(!fallback.backdrop);
}

void TestPanelDecode::movieInfoFallbacks() {
    const auto poster = std::optional<QString>(QStringLiteral("https://p.jpg"));
    // An "info" that is an empty list instead of an object leaves the fields unset, and the
    // movie's own poster serves as the image.
    const MovieInfo bare = XtreamClient::readMovieInfo(JsonDecode::parse(R"({"info":[]})"), poster);
    QVERIFY(!bare.plot && !bare.cast && !bare.duration && !bare.backdrop);
    QCOMPARE(bare.image, poster);
    const MovieInfo alt = XtreamClient::readMovieInfo(
        JsonDecode::parse(
            R"({"info":{"description":"D","actors":"A","release_date":"2001","duration_secs":"0",
                                      "backdrop_path":["nope"],"movie_image":"https://m.jpg"}})"),
        poster);
    // The second names for plot, cast and date are read when the usual ones are missing. A
    // duration of "0" and a backdrop that is no address count as absent, while "movie_image" goes
    // before the poster.
    QCOMPARE(alt.plot, std::optional<QString>(QStringLiteral("D")));
    QCOMPARE(alt.cast, std::optional<QString>(QStringLiteral("A")));
    QCOMPARE(alt.releaseDate, std::optional<QString>(QStringLiteral("2001")));
    QVERIFY(!alt.duration);
    QVERIFY(!alt.backdrop);
    QCOMPARE(alt.image, std::optional<QString>(QStringLiteral("https://m.jpg")));
}

void TestPanelDecode::shortEpgEntries() {
    const auto list = XtreamClient::readShortEpg(JsonDecode::parse(R"({"epg_listings":[
        {"title":"SGFiZXJsZXI=","start_timestamp":"100","stop_timestamp":"200"},
        {"title":"Haber","start_timestamp":"-5","stop_timestamp":"10"},
        {"title":"/w==","start_timestamp":1,"stop_timestamp":2},
        {"title":"kept?","start_timestamp":1},
        "junk"]})"));
    // The entry without a stop time and the bare string are dropped. A start before 1970 is valid,
    // so -5 stays.
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].title, QStringLiteral("Haberler"));
    QCOMPARE(list[0].start.toSecsSinceEpoch(), 100);
    QCOMPARE(list[1].title, QStringLiteral("Haber")); // not Base64: the text itself
    QCOMPARE(list[1].start.toSecsSinceEpoch(), -5);
    QCOMPARE(list[2].title, QStringLiteral("/w==")); // Base64 of a byte that is not UTF-8
    QVERIFY(XtreamClient::readShortEpg(JsonDecode::parse(R"({"epg_listings":{}})")).isEmpty());
}

void TestPanelDecode::shortEpgLongTitles_data() {
    QTest::addColumn<QByteArray>("title"); // as the panel sends it
    QTest::addColumn<QString>("expected");
    const qsizetype limit = fieldlimits::guideTitle;
    const QString cedillas(8 * 1024 * 1024 / 2, QChar(0x00C7)); // 8 MB of two-byte characters
    QTest::newRow("8 MB, base64") << cedillas.toUtf8().toBase64() << cedillas.left(limit);
    // A run of 'a' is well-formed Base64 too, but aaaa stands for the bytes 69 A6 9A, which are
    // not UTF-8. The text itself is therefore expected, cut at the limit.
    QTest::newRow("8 MB, plain") << QByteArray(8 * 1024 * 1024, 'a') << QString(limit, u'a');
    // A character of four bytes (two units) across the cut is left out whole.
    const QString emoji = QString(limit - 1, u'x') + QString::fromUtf8("\xF0\x9F\x93\xBA").repeated(1000);
    QTest::newRow("surrogate pair at the cut, base64") << emoji.toUtf8().toBase64() << QString(limit - 1, u'x');
    // A title of exactly the limit must come through whole, which catches a cut that is one
    // character too early.
    QTest::newRow("at the limit, base64") << QString(limit, u'b').toUtf8().toBase64() << QString(limit, u'b');
}

void TestPanelDecode::shortEpgLongTitles() {
    QFETCH(QByteArray, title);
    QFETCH(QString, expected);
    const QByteArray answer =
        R"({"epg_listings":[{"title":")" + title + R"(","start_timestamp":"100","stop_timestamp":"200"}]})";
    const auto list = XtreamClient::readShortEpg(JsonDecode::parse(answer));
    QCOMPARE(list.size(), 1);
    // The lengths are compared first, so a cut in the wrong place shows up as two plain numbers.
    QCOMPARE(list[0].title.size(), expected.size());
    QCOMPARE(list[0].title, expected);
}

void TestPanelDecode::addresses_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("spaces, port, slash") << "  host:8080/ "
                                         << "http://host:8080";
    QTest::newRow("api path") << "https://host/player_api.php"
                              << "https://host";
    QTest::newRow("api path and slash") << "http://host/player_api.php/"
                                        << "http://host";
    QTest::newRow("capital scheme") << "HTTP://host"
                                    << "http://HTTP://host";
    // Each slash at the end is removed, but a path that is not the API's own script belongs to the
    // panel's address and stays.
    QTest::newRow("sub path kept") << "http://host/panel//"
                                   << "http://host/panel";
}
void TestPanelDecode::addresses() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(XtreamClient::normalizeServer(input), expected);
}

void TestPanelDecode::credentialsInAddresses() {
    const XtreamClient c(QStringLiteral("http://h"), QStringLiteral("a b+c"), QStringLiteral("p/ä!*'()~"),
                         nullptr);
    // User and password are joined by a slash, so one inside the password must be written as %2F
    // or it would split the path. The characters !*'()~ may stand in a path as they are; in the
    // query below, !*'() are escaped and only ~ stays.
    QCOMPARE(c.cred(), QStringLiteral("a%20b%2Bc/p%2F%C3%A4!*'()~"));
    Episode e;
    e.id = QStringLiteral("77");
    e.containerExtension = QStringLiteral("mkv");
    QCOMPARE(c.episodeUrl(e), QStringLiteral("http://h/series/a%20b%2Bc/p%2F%C3%A4!*'()~/77.mkv"));
    const QString query =
        c.apiUri({{QStringLiteral("action"), QStringLiteral("get_series")}}).toString(QUrl::FullyEncoded);
    QCOMPARE(query,
             QStringLiteral(
                 "http://h/"
                 "player_api.php?username=a%20b%2Bc&password=p%2F%C3%A4%21%2A%27%28%29~&action=get_series"));
}

// Provides a main with a QCoreApplication, so the tests run without a display. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPanelDecode)
#include "tst_panel_decode.moc"
