// SPDX-License-Identifier: GPL-3.0-or-later
#include "channel.h"
#include "naming.h"

#include <QTest>

using namespace velmor;

namespace {
using Opt = std::optional<QString>;
Opt none() {
    return std::nullopt;
}
Opt some(const char* s) {
    return QString::fromUtf8(s);
}

// A small LibraryItem with just an id, a name and a number, so that ranking can be tested apart
// from real channels. The accessors return references to members, which stay valid as long as the
// item lives.
struct Item final : LibraryItem {
    QString id_, name_;
    qint64 number_;
    QByteArray key_;
    // Members are set in the order of their declaration, so name_ is filled before key_ is made
    // from it. The key has to be built from the member, because the parameter has been moved from
    // by then.
    Item(QString id, QString name, qint64 number)
        : id_(std::move(id))
        , name_(std::move(name))
        , number_(number)
        , key_(foldForSearch(name_)) {}
    const QString& id() const override { return id_; }
    qint64 number() const override { return number_; }
    const QByteArray& searchKey() const override { return key_; }
    const QString& displayName() const override { return name_; }
    const QString& categoryId() const override { return id_; }
};

// Keeps the order of the list, so comparing ids checks the ranking and not just which items were
// found.
QStringList ids(const QList<std::shared_ptr<const Item>>& items) {
    QStringList out;
    for (const auto& i : items)
        out << i->id();
    return out;
}
} // namespace

class TestNaming : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseName_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("strip");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Opt>("prefix");
        QTest::addColumn<Opt>("quality");
        // Takes UTF-8 literals and feeds the columns in the order they were added above; that
        // order has to stay the same in both places.
        auto row = [](const char* tag, const char* raw, bool strip, const char* name, Opt prefix,
                      Opt quality) {
            QTest::newRow(tag) << QString::fromUtf8(raw) << strip << QString::fromUtf8(name) << prefix
                               << quality;
        };
        row("country colon", "TR: SHOW TV HD", true, "Show TV", some("TR"), some("HD"));
        // The brackets go with the prefix. BBC keeps its capitals while ONE is lowered.
        row("bracket prefix, kept word", "[UK] BBC ONE FHD", true, "BBC One", some("UK"), some("FHD"));
        row("lower-case prefix", "tr: show", true, "tr: show", none(), none());
        // Taking the prefix away would leave no name, so the text itself becomes the name and no
        // prefix is reported. The next row shows the same for a quality.
        row("prefix only", "TR:", true, "TR", none(), none());
        row("quality only", "HD", true, "HD", none(), none());
        // Both marks at the end are collected in reading order, without the parentheses and in
        // capitals: "HD" and "(Yedek)" give "HD YEDEK".
        row("quality in parentheses", "Animal Planet HD (Yedek)", true, "Animal Planet", none(),
            some("HD YEDEK"));
        // With strip off the country prefix is still split away, but the quality stays in the name
        // and is not reported.
        row("no stripping for categories", "TR | Sinema HD", false, "Sinema HD", some("TR"), none());
        // Trimming the decoration would remove everything, so the name falls back to the raw text
        // without its outer blanks.
        row("cleans to nothing", " --:-- ", true, "--:--", none(), none());
        row("bar prefix with spaces", "DE | Sport 1 UHD", true, "Sport 1", some("DE"), some("UHD"));
        row("dash prefix", "US - CNN International", true, "CNN International", some("US"), none());
        // Without blanks around the dash this is a single word in capitals, so just its first
        // letter stays large.
        row("dash without spaces is no prefix", "US-CNN", true, "Us-cnn", none(), none());
        row("five letters is no prefix", "TURKS: Kanal", true, "TURKS: Kanal", none(), none());
        row("mixed-case prefix rejected", "Tr: Kanal", true, "Tr: Kanal", none(), none());
        // A quality needs no blank before it: HD is cut from the end of the word, and the
        // remaining "SPORTS" is then recased.
        row("quality glued to the word", "SPORTSHD", true, "Sports", none(), some("HD"));
        row("HD+ and codec", "Kanal D HD+ HEVC", true, "Kanal D", none(), some("HD+ HEVC"));
        row("H.265 lower case", "Film 1 h.265", true, "Film 1", none(), some("H.265"));
        row("spaces collapse", "TR:  A    B  ", true, "A B", some("TR"), none());
        row("decoration trimmed", "| News |", true, "News", none(), none());
        row("turkish capitals", "TR: İSTANBUL HABER FHD", true, "İstanbul Haber", some("TR"), some("FHD"));
        row("quality brackets", "Cinema [4K]", true, "Cinema", none(), some("4K"));
        row("empty", "", true, "", none(), none());
        row("blank", "   ", true, "", none(), none());
    }
    // The slot has the same name as the function under test and hides it inside the class, hence
    // the velmor:: qualifier. The other slots named after a function do the same.
    void parseName() {
        QFETCH(QString, raw);
        QFETCH(bool, strip);
        const ParsedName p = velmor::parseName(raw, strip);
        QTEST(p.name, "name");
        QTEST(p.prefix, "prefix");
        QTEST(p.quality, "quality");
    }

    void smartCase_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        auto row = [](const char* in, const char* out) {
            QTest::newRow(in) << QString::fromUtf8(in) << QString::fromUtf8(out);
        };
        row("İSTANBUL HABER", "İstanbul Haber");
        row("ISTANBUL", "Istanbul");
        row("TV8 INT", "TV8 Int");
        row("HBO MAX PLUS", "HBO Max Plus");
        // Not each short word in capitals is kept: HBO above stays as it is, TRT is lowered.
        row("TRT 1", "Trt 1");
        // A lower-case letter anywhere means the name is already in mixed case, and it is left
        // alone.
        row("Show TV", "Show TV");
        row("ÇOCUK IŞIK", "Çocuk Işik");   // no İ: default lowering
        row("İZMİR IRMAK", "İzmir Irmak"); // Turkish lowering turns I into ı only with an İ present
        row("1234 !!", "1234 !!");
        // Blanks are kept as they are here; it is parseName that collapses them.
        row("NEWS  24", "News  24");
        row("STRASSE", "Strasse");
    }
    void smartCase() {
        QFETCH(QString, in);
        QTEST(velmor::smartCase(in), "out");
    }

    void foldForSearch_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QByteArray>("out");
        auto row = [](const char* in, const char* out) {
            QTest::newRow(in) << QString::fromUtf8(in) << QByteArray(out);
        };
        // The "&" and the blanks around it become one single space, so punctuation never leaves a
        // gap in the key.
        row("Çocuk & Aile", "cocuk aile");
        row("Ş-Ğ", "s g");
        row("", "");
        row("  --  ", "");
        row("İSTANBUL Işık", "istanbul isik");
        row("Straße", "strasse");
        // Letters with no Latin form are dropped along with the blank after them, leaving just the
        // number.
        row("Россия 24", "24");
        row("Ümraniye – Ənənə", "umraniye enene");
        row("𝐀 math bold", "math bold");
        row("ÀÁÂÃÄ ÈÉÊË Ñ", "aaaaa eeee n");
    }
    void foldForSearch() {
        QFETCH(QString, in);
        QTEST(velmor::foldForSearch(in), "out");
    }

    void looksAdultAndSeparators_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("adult");
        QTest::addColumn<bool>("separator");
        auto row = [](const char* t, bool adult, bool sep) {
            QTest::newRow(t) << QString::fromUtf8(t) << adult << sep;
        };
        row("18+ Filmler", true, false);
        row("XXX", true, false);
        row("Yetişkin", true, false);
        row("YETİŞKİN KANALLAR", true, false);
        row("Adultswim", true, false);
        // At the start of the name "+18" does not count, but directly after a word, as in the next
        // row, it does.
        row("+18 Filmler", false, false);
        row("Film+18", true, false);
        row("18 + Kanal", true, false);
        // XXX has to stand as a word of its own, whereas "adult" above also counts as the start of
        // a longer word.
        row("Sexxxy", false, false);
        row("----- SPOR -----", false, true);
        row("###", false, true);
        row("|||", false, true);
        row("-- A", false, false);
        row("News", false, false);
        row("  ***", false, true);
        row("|| A", false, false);
        // A run of bars followed by text on a new line is no separator, while a run of equals
        // signs is one whatever follows. In the third of these rows just blanks come after the
        // line break, so the bars count again.
        row("|||\nx", false, false);
        row("===\nx", false, true);
        row("|||x\n  ", false, true);
        row("", false, false);
    }
    void looksAdultAndSeparators() {
        QFETCH(QString, text);
        QTEST(looksAdult(text), "adult");
        QTEST(isSeparatorName(text), "separator");
    }

    void rankSearch_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("favorites");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("exact before prefix") << "show" << QStringList{} << QStringList{"a", "b", "c"};
        // Being a favourite lifts the prefix match "Show TV" to the level of the exact match
        // "Show". The tie then goes to the shorter name, 4 characters against 7.
        QTest::newRow("favourite prefix ties with exact, shorter wins")
            << "show" << QStringList{"b"} << QStringList{"a", "b", "c"};
        QTest::newRow("favourite word-start beats plain word-start")
            << "tv" << QStringList{"c"} << QStringList{"c", "b"};
        QTest::newRow("number") << "5" << QStringList{} << QStringList{"e"};
        // The query is compared as a number, so "05" finds item 5, whose name holds no digit.
        QTest::newRow("padded number") << "05" << QStringList{} << QStringList{"e"};
        QTest::newRow("inside a word") << "ow" << QStringList{} << QStringList{"a", "b", "c"};
        QTest::newRow("two words any order") << "haber show" << QStringList{} << QStringList{"c"};
        QTest::newRow("turkish letters fold") << "ÇOCUK" << QStringList{} << QStringList{"d"};
        // The query folds to nothing, and that gives no results rather than the whole list.
        QTest::newRow("blank query") << "  !! " << QStringList{} << QStringList{};
        QTest::newRow("no match") << "zzz" << QStringList{} << QStringList{};
    }
    void rankSearch() {
        QFETCH(QString, query);
        QFETCH(QStringList, favorites);
        // The items stand as c, b, a, so the expected order a, b, c cannot simply be the input
        // order.
        const QList<std::shared_ptr<const Item>> items = {
            std::make_shared<Item>(QStringLiteral("c"), QStringLiteral("Show Haber TV"), 3),
            std::make_shared<Item>(QStringLiteral("b"), QStringLiteral("Show TV"), 2),
            std::make_shared<Item>(QStringLiteral("a"), QStringLiteral("Show"), 1),
            std::make_shared<Item>(QStringLiteral("d"), QStringLiteral("Çocuk Kanalı"), 4),
            std::make_shared<Item>(QStringLiteral("e"), QStringLiteral("Kanal Beş"), 5),
        };
        const QSet<QString> fav(favorites.begin(), favorites.end());
        QTEST(ids(velmor::rankSearch(items, query, fav)), "expected");
        QTEST(ids(SearchIndex<Item>(items).rank(query, fav)), "expected");
    }

    // The numbers run downwards from 1000, the reverse of the expected order, and the result is
    // cut to 300. "Spor 1" to "Spor 9" have 6 characters and come first; "Spor 10" follows at
    // index 9.
    void rankSearchOrderingAndCap() {
        QList<std::shared_ptr<const Item>> items;
        for (int i = 1000; i > 0; --i)
            items << std::make_shared<Item>(QStringLiteral("i%1").arg(i), QStringLiteral("Spor %1").arg(i),
                                            i);
        const auto found = velmor::rankSearch(items, QStringLiteral("spor"), {});
        QCOMPARE(found.size(), 300);
        // equal tier: shorter display name first, then the lower number
        QCOMPARE(found.first()->id(), QStringLiteral("i1"));
        QCOMPARE(found[8]->id(), QStringLiteral("i9"));
        QCOMPARE(found[9]->id(), QStringLiteral("i10"));
        for (int i = 1; i < found.size(); ++i)
            QVERIFY(found[i - 1]->displayName().size() <= found[i]->displayName().size());
        QCOMPARE(ids(SearchIndex<Item>(items).rank(QStringLiteral("spor"), {})), ids(found));
    }

    void searchIndexAgreesWithTheScan() {
        // Many names, many ties, favourites across tiers: both paths give the same list.
        QList<std::shared_ptr<const Item>> items;
        const QStringList words = {"spor", "haber", "sinema", "spor tv", "tv",
                                   "aile", "show",  "sport",  "ss",      "s"};
        // Names repeat after 100 items and numbers after 97, which makes many ties: items 0 and
        // 100 are both "spor spor", with numbers 0 and 3.
        for (int i = 0; i < 3000; ++i)
            items << std::make_shared<Item>(QStringLiteral("c%1").arg(i),
                                            words[i % 10] + QLatin1Char(' ') + words[(i / 10) % 10], i % 97);
        const QSet<QString> fav = {"c5", "c77", "c1234", "c2999"};
        const SearchIndex<Item> index(items);
        // Channels also carry a sketch of their key's characters, which the scan uses to skip keys.
        QList<std::shared_ptr<const Channel>> channels;
        // The channels get the ids, numbers and names of the items, so the id lists of both types
        // must be equal.
        for (const auto& item : items)
            channels << std::make_shared<const Channel>(item->id(), item->number(), item->displayName(),
                                                        std::nullopt, QString(), QString());
        const SearchIndex<Channel> channelIndex(channels);
        // The names hold no digits, so "5", "70" and "77" have just the numbers 0 to 96 to match.
        // Both indexes are built once and serve all the queries.
        for (const char* q :
             {"s", "sp", "spor", "tv s", "5", "ss s", "haber aile", "zz", "77", "70", "sinema 9"}) {
            const QString query = QString::fromLatin1(q);
            const QStringList expected = ids(velmor::rankSearch(items, query, fav));
            QCOMPARE(ids(index.rank(query, fav)), expected);
            // ids() takes lists of Item only, so the channel ids are gathered here by hand.
            QStringList viaChannels;
            for (const auto& c : velmor::rankSearch(channels, query, fav))
                viaChannels << c->id();
            QCOMPARE(viaChannels, expected);
            viaChannels.clear();
            for (const auto& c : channelIndex.rank(query, fav))
                viaChannels << c->id();
            QCOMPARE(viaChannels, expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestNaming)
#include "tst_naming.moc"
