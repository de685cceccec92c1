// SPDX-License-Identifier: GPL-3.0-or-later
#include "library.h"
#include "movie.h"
#include "series.h"

#include <QTest>
#include <limits>
#include <vector>

using namespace velmor;

namespace {
// These tests build small catalogues of movies and series in memory and check what a library makes
// of them: lookup by id, filtering of adult and hidden categories, search and grouping. The
// helpers up here make the items and flatten results into lists of id strings, so that a
// comparison covers content and order at once. Each test builds its own catalogue and hands it to
// a library, so no state passes from one test to the next. Tests with a _data partner run once per
// row of that table. The id index is also tested by itself, with deliberately poor hashes.
Ptr<Category> cat(const char* id, const char* name, qint64 count = 0) {
    return std::make_shared<const Category>(QString::fromLatin1(id), QString::fromUtf8(name), count);
}
Ptr<Movie> movie(qint64 id, const char* name, const char* category) {
    return std::make_shared<const Movie>(id, QString::fromUtf8(name), std::nullopt, std::nullopt,
                                         QString::fromLatin1(category));
}
// Works for categories as well as movies, since it needs nothing but id(). The order of the list
// is kept, so comparing the result checks sorting too.
template <class T> QStringList ids(const QList<Ptr<T>>& list) {
    QStringList out;
    for (const auto& x : list)
        out << x->id();
    return out;
}
// Writes each group as name=id,id, so an unnamed group begins with the equals sign: two categories
// without a prefix give "=c0,c1".
QStringList groupNames(const MovieLibrary::Groups& g) {
    QStringList out;
    for (const auto& [name, cats] : g)
        out << name + QLatin1Char('=') + ids(cats).join(QLatin1Char(','));
    return out;
}

// 1 Aksiyon, 2 Komedi, 3 adult; an item in a category the catalogue does not list.
std::shared_ptr<const MovieCatalog> sample() {
    auto c = std::make_shared<MovieCatalog>();
    // Nothing but id, name and count goes into a category here, so the third one can be known as
    // adult only from those.
    c->categories = {cat("1", "Aksiyon Filmleri", 3), cat("2", "Komedi", 1), cat("3", "XXX Adult", 1)};
    // Both "Takip" titles are in category 1, which lets the hiding test empty that search by
    // hiding a single category. Movie 13 points to category 99, which has no entry above.
    c->items = {movie(10, "Takip Uzun Adlı Film", "1"), movie(11, "Komik Günler", "2"),
                movie(12, "Gece", "3"), movie(13, "Kayıp Kategori", "99"), movie(14, "Takip 2", "1")};
    return c;
}
QSet<QString> setOf(std::initializer_list<const char*> l) {
    QSet<QString> s;
    for (const char* x : l)
        s.insert(QString::fromLatin1(x));
    return s;
}
} // namespace

class TestLibrary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A library built without a catalogue must answer like an empty one: empty lists and a null
    // item, with no catalogue needed first.
    void emptyLibrary() {
        const MovieLibrary lib;
        QVERIFY(lib.isEmpty());
        QCOMPARE(lib.length(), 0);
        QVERIFY(lib.all(true).isEmpty());
        QVERIFY(!lib.byId(QStringLiteral("m1")));
        QVERIFY(lib.grouped(false).isEmpty());
    }

    // When an id occurs twice, look-ups by id give the later entry, for categories as well as
    // items, while length and lists still count both.
    void lookupsAndDuplicates() {
        auto c = std::make_shared<MovieCatalog>();
        c->categories = {cat("1", "Eski ad"), cat("1", "Yeni ad")};
        c->items = {movie(5, "İlk", "1"), movie(5, "İkinci", "1")};
        const MovieLibrary lib(c);
        QCOMPARE(lib.length(), 2);
        QCOMPARE(lib.category(QStringLiteral("1")).value()->name(), QStringLiteral("Yeni ad"));
        QCOMPARE(lib.byId(QStringLiteral("m5"))->name(), QStringLiteral("İkinci"));
        QCOMPARE(lib.inCategory(QStringLiteral("1")).size(), 2); // both stay in the lists
        QCOMPARE(lib.all(false).size(), 2);
        QVERIFY(!lib.category(QStringLiteral("2")));
    }

    // The rows are the edges of turning a number into digits: zero still needs one digit, and the
    // smallest qint64 has no positive counterpart, so simply negating it would overflow.
    void idHashesAgreeWithTheText_data() {
        QTest::addColumn<qint64>("number");
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("one digit") << qint64(7);
        QTest::newRow("many digits") << qint64(1234567890123);
        QTest::newRow("negative") << qint64(-42);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min();
    }
    void idHashesAgreeWithTheText() {
        QFETCH(qint64, number);
        const Movie m(number, QStringLiteral("a"), std::nullopt, std::nullopt, QStringLiteral("1"));
        const Series s(number, QStringLiteral("a"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       std::nullopt, QStringLiteral("1"));
        // The hash taken from the number must equal the hash of the id text, because look-ups
        // start from text. If the two differed, an item would be filed under one hash and sought
        // under another.
        const quint64 movieHash = m.idHash(), seriesHash = s.idHash(); // before the ids are written out
        QCOMPARE(movieHash, hashId(m.id()));
        QCOMPARE(seriesHash, hashId(s.id()));
        // Movie and series share the number here, so the hashes can differ only through the letter
        // in front of it.
        QVERIFY(movieHash != seriesHash);
    }

    // The index only narrows by hash: whatever the hash, the caller's id test picks the position,
    // the last one when an id is there twice.
    void indexTellsCollidingIdsApart_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("one hash for all") << 0;
        QTest::newRow("three hashes") << 1;
        QTest::newRow("high half always zero") << 2;
        QTest::newRow("the real hash") << 3;
    }
    void indexTellsCollidingIdsApart() {
        QFETCH(int, kind);
        QStringList ids;
        // Gives m0 to m2499, then m0 to m499 again at positions 2500 to 2999.
        for (int i = 0; i < 3000; ++i)
            ids << QStringLiteral("m%1").arg(i % 2500); // the last 500 twice
        // Hashes by position, the form the index is built from. Kind 1 uses the text length modulo
        // 3: "m0" has length 2 and gives 2, "m10" gives 0, "m100" gives 1, and "m1000" gives 2
        // again.
        const auto weak = [&](qsizetype i) -> quint64 {
            switch (kind) {
            case 0:
                return 0x1234ULL << 32;
            case 1:
                return quint64(ids[i].size() % 3) << 32;
            case 2:
                return hashId(ids[i]) & 0xffffffffULL;
            default:
                return hashId(ids[i]);
            }
        };
        const IdIndex index(ids.size(), weak);
        // The index knows no ids itself, so each query brings a hash and a test that says whether
        // the item at a position is the wanted one.
        const auto find = [&](const QString& id, quint64 hash) {
            return index.find(hash, [&](qsizetype i) { return ids[i] == id; });
        };
        // For i = 0 the id is m0, which is also at 2500, so 2500 is expected. For i = 600 the id
        // occurs once and the answer is 600.
        for (qsizetype i = 0; i < ids.size(); ++i)
            QCOMPARE(find(ids[i], weak(i)), ids.lastIndexOf(ids[i]));
        // m2500 was never added but is sought under the hash of m5. With kind 0 all 3000 entries
        // share that hash, and the id test has to turn each of them down.
        QCOMPARE(find(QStringLiteral("m2500"), weak(5)), qsizetype(-1));
        QCOMPARE(find(ids[1], weak(1) ^ (1ULL << 63)), qsizetype(-1)); // not under another hash
        // The test accepts any position, so -1 can come only from the index having no entries.
        QCOMPARE(IdIndex().find(0, [](qsizetype) { return true; }), qsizetype(-1));
    }

    // Two movies whose ids share the hash half the index keeps, among many, found by search: each
    // look-up still gives its own.
    void lookupsAcrossARealCollision() {
        // Pairs the upper 32 bits of each hash with its number. Among 400000 evenly spread values
        // about 18 pairs would be expected to share those bits (400000² / 2 / 2³²), so the search
        // should find one.
        std::vector<std::pair<quint32, qint64>> hashes;
        for (qint64 n = 1; n <= 400000; ++n)
            hashes.push_back({quint32(hashId(QStringLiteral("m%1").arg(n)) >> 32), n});
        // Sorting puts equal halves side by side, so comparing neighbours is enough. Numbers start
        // at 1, which leaves 0 free to mean that nothing has been found yet.
        std::sort(hashes.begin(), hashes.end());
        qint64 a = 0, b = 0;
        for (size_t i = 1; i < hashes.size() && !a; ++i)
            if (hashes[i].first == hashes[i - 1].first) a = hashes[i - 1].second, b = hashes[i].second;
        QVERIFY(a && b);
        auto c = std::make_shared<MovieCatalog>();
        // The filler ids run from m1001 to m5000001 in steps of 1000. The colliding pair then goes
        // in far apart, at 1200 and 3400, so neither is simply next to the other.
        for (qint64 n = 1; n <= 5000; ++n)
            c->items.append(movie(n * 1000 + 1, "Dolgu", "1"));
        c->items.insert(1200, movie(a, "Birinci", "1"));
        c->items.insert(3400, movie(b, "İkinci", "1"));
        const MovieLibrary lib(c);
        QCOMPARE(lib.byId(QStringLiteral("m%1").arg(a))->streamId(), a);
        QCOMPARE(lib.byId(QStringLiteral("m%1").arg(b))->streamId(), b);
        for (qint64 n = 1; n <= 5000; n += 7)
            QCOMPARE(lib.byId(QStringLiteral("m%1").arg(n * 1000 + 1))->streamId(), n * 1000 + 1);
        // Some of these would pass if the id were read as a number: "m01001" and "m+1001" both
        // mean 1001, yet only the exact text m1001 is an id. The prefix letter, its case and a
        // trailing blank count as well.
        for (const char* absent : {"m2", "m01001", "m+1001", "s1001", "M1001", "m1001 ", ""})
            QVERIFY2(!lib.byId(QString::fromLatin1(absent)), absent);
    }

    // Leaving adult items out drops m12, but m13 stays: a category missing from the catalogue does
    // not make its items adult or invisible.
    void adultAndUnknownCategories() {
        const MovieLibrary lib(sample());
        QCOMPARE(ids(lib.all(false)), (QStringList{QStringLiteral("m10"), QStringLiteral("m11"),
                                                   QStringLiteral("m13"), QStringLiteral("m14")}));
        QCOMPARE(ids(lib.all(true)).size(), 5);
        QCOMPARE(ids(lib.categories(false)), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(ids(lib.allCategories(true)).size(), 3);
        QVERIFY(!lib.visible(*lib.byId(QStringLiteral("m12")), false));
        QVERIFY(lib.visible(*lib.byId(QStringLiteral("m13")), false));
    }

    void hidingACategory() {
        MovieLibrary lib(sample());
        // This call matters for the checks below: it lets the library work out its list first, so
        // a list kept from before setHidden would show up as a wrong result.
        QCOMPARE(lib.all(false).size(), 4); // cached before hiding
        auto hidden = std::make_shared<QSet<QString>>(setOf({"1"}));
        lib.setHidden(hidden);
        QVERIFY(lib.isHidden(QStringLiteral("1")));
        QCOMPARE(ids(lib.all(false)), (QStringList{QStringLiteral("m11"), QStringLiteral("m13")}));
        // Asking for adult items brings back m12 but not m10 and m14. Hiding a category holds
        // whatever the adult setting is.
        QCOMPARE(ids(lib.all(true)),
                 (QStringList{QStringLiteral("m11"), QStringLiteral("m12"), QStringLiteral("m13")}));
        QVERIFY(lib.search(QStringLiteral("takip"), true, {}).isEmpty());
        // Opening a category directly ignores hiding, so its two movies are still there. Likewise
        // allCategories keeps listing it, while categories leaves it out.
        QCOMPARE(lib.inCategory(QStringLiteral("1")).size(), 2);
        QVERIFY(ids(lib.allCategories(false)).contains(QStringLiteral("1")));
        QVERIFY(!ids(lib.categories(false)).contains(QStringLiteral("1")));
        // The caller's set, changed and given again, is what counts.
        hidden->clear();
        // The pointer is the same as before and only the content differs, so the library must not
        // skip the update because the pointer is unchanged.
        lib.setHidden(hidden);
        QCOMPARE(ids(lib.search(QStringLiteral("takip"), false, {})).size(), 2);
        QCOMPARE(lib.all(false).size(), 4);
        QVERIFY(lib.inCategory(QStringLiteral("nothing")).isEmpty());
    }

    void searchRanksFavouritesFirst() {
        const MovieLibrary lib(sample());
        const QStringList plain = ids(lib.search(QStringLiteral("takip"), false, {}));
        QCOMPARE(plain.size(), 2);
        // The favourite is the hit that came last without favourites, so it can be first now only
        // because of its rank, not by the usual order.
        const QStringList fav = ids(lib.search(QStringLiteral("takip"), false, {plain.last()}));
        QCOMPARE(fav.first(), plain.last());
        QVERIFY(lib.search(QStringLiteral("gece"), false, {}).isEmpty()); // adult
        QCOMPARE(lib.search(QStringLiteral("gece"), true, {}).size(), 1);
    }

    // Both "UK:" and "UK |" count as a prefix and lead to the same group. Groups appear only from
    // two different prefixes on; with one or none, the categories stay together under an empty
    // name.
    void grouped_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("no prefixes: one unnamed group")
            << QStringList{QStringLiteral("Aksiyon"), QStringLiteral("Dram")}
            << QStringList{QStringLiteral("=c0,c1")};
        QTest::newRow("two prefixes in order of appearance, the rest under Diğer")
            << QStringList{QStringLiteral("UK: Drama"), QStringLiteral("TR: Aksiyon"),
                           QStringLiteral("Belgesel"), QStringLiteral("UK | Comedy")}
            << QStringList{QStringLiteral("UK=c0,c3"), QStringLiteral("TR=c1"), QStringLiteral("Diğer=c2")};
        QTest::newRow("one prefix only: one unnamed group")
            << QStringList{QStringLiteral("TR: Aksiyon"), QStringLiteral("TR: Dram")}
            << QStringList{QStringLiteral("=c0,c1")};
    }
    // Ids follow the position in the row, so c3 is the fourth name. The expected strings therefore
    // show which names went where.
    void grouped() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, groups);
        auto c = std::make_shared<MovieCatalog>();
        for (qsizetype i = 0; i < names.size(); ++i)
            c->categories.append(std::make_shared<const Category>(QStringLiteral("c%1").arg(i), names[i]));
        QCOMPARE(groupNames(MovieLibrary(c).grouped(false)), groups);
    }

    // Each query word must begin some word of the same name. "aks fil" fits "Aksiyon Filmleri",
    // while "aks kom" finds one word in category 1 and the other in category 2, so it finds
    // nothing. An empty or blank query gives no result rather than the whole list.
    void searchCategories_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("word start") << QStringLiteral("fil") << QStringList{QStringLiteral("1")};
        QTest::newRow("inside a word never") << QStringLiteral("ilm") << QStringList{};
        QTest::newRow("every word must match") << QStringLiteral("aks kom") << QStringList{};
        QTest::newRow("two words of one name")
            << QStringLiteral("aks fil") << QStringList{QStringLiteral("1")};
        QTest::newRow("folded letters") << QStringLiteral("AKSİYON") << QStringList{QStringLiteral("1")};
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("blank") << QStringLiteral("   ") << QStringList{};
        QTest::newRow("adult categories stay out") << QStringLiteral("adult") << QStringList{};
    }
    void searchCategories() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        const MovieLibrary lib(sample());
        QCOMPARE(ids(lib.searchCategories(query, false)), found);
    }

    void searchCategoriesByCountAtMost12() {
        auto c = std::make_shared<MovieCatalog>();
        // Counts go 0 to 6 and start over, so 6 belongs to c6 and c13. Equal counts are why the
        // order check below allows ties.
        for (int i = 0; i < 20; ++i)
            c->categories.append(std::make_shared<const Category>(QStringLiteral("c%1").arg(i),
                                                                  QStringLiteral("Spor %1").arg(i), i % 7));
        const MovieLibrary lib(c);
        const auto found = lib.searchCategories(QStringLiteral("spor"), false);
        QCOMPARE(found.size(), 12);
        for (qsizetype i = 1; i < found.size(); ++i)
            QVERIFY(found[i - 1]->count() >= found[i]->count());
        QCOMPARE(found.first()->count(), 6);
    }

    // Series go through the same kind of library, with ids that start with s. The search also
    // shows that ş folds to s and that a hit may start at the second word.
    void seriesLibrary() {
        auto c = std::make_shared<SeriesCatalog>();
        c->categories = {cat("5", "Dizi")};
        c->items = {std::make_shared<const Series>(77, QStringLiteral("Uzak Şehir"), std::nullopt,
                                                   std::nullopt, std::nullopt, std::nullopt, 2024,
                                                   QStringLiteral("5"))};
        const SeriesLibrary lib(c);
        QCOMPARE(lib.byId(QStringLiteral("s77"))->seriesId(), qint64(77));
        QCOMPARE(lib.search(QStringLiteral("sehir"), false, {}).size(), 1);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
