// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogindex.h"
#include "statefixture.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <thread>

using namespace velmor;
using namespace velmor::test;

namespace {

using Fixture = IndexFixture;

// A catalog of n channels named "Kanal <i>", all in one category, each added a second after the last.
std::shared_ptr<const ChannelCatalog> numbered(int n) {
    auto c = std::make_shared<ChannelCatalog>();
    // The third argument gives the category a size that matches the loop below. The last number of
    // a Channel is its addition time, which rises with i, so the newest channel of numbered(450)
    // is x450.
    c->categories = {cat("1", "Genel", n)};
    for (int i = 1; i <= n; ++i)
        c->items.append(std::make_shared<const Channel>(
            QStringLiteral("x%1").arg(i), i, QStringLiteral("Kanal %1").arg(i), std::nullopt,
            QStringLiteral("1"), QStringLiteral("http://example.invalid/%1").arg(i), i,
            QDateTime::fromSecsSinceEpoch(1000 + i, Qt::UTC)));
    return c;
}

} // namespace

// Drives CatalogIndex through its public methods and checks what a caller sees: the thinned lists,
// the selection, the change signals and what was stored. Most tests build a fresh Fixture, whose
// sample catalog and playlist 3 they change step by step, so the statements in a test depend on
// the ones before them, but no test depends on another. Where a restart matters, a second
// CatalogIndex is set up over the re-read preferences.
class TestCatalogIndex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with visibility() by the _data suffix and runs that test once per row.
    // The rows also show how the sample catalog is laid out: x1 to x3 are in category 1, x4 and x5
    // in 2, x6 in 3, the adult x7 in 4, x8 in 5, and x9 in the unlisted 99.
    void visibility_data() {
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<bool>("adult");
        QTest::addColumn<QString>("channels");
        QTest::addColumn<QString>("categories");
        QTest::newRow("adult off") << "" << false << "x1,x2,x3,x4,x5,x6,x8,x9"
                                   << "1,2,3,5";
        QTest::newRow("adult on") << "" << true << "x1,x2,x3,x4,x5,x6,x7,x8,x9"
                                  << "1,2,3,4,5";
        // Hiding category 1 takes out exactly x1, x2 and x3. x7 stays out because the adult switch
        // is off, which is a separate reason from hiding.
        QTest::newRow("one hidden") << "1" << false << "x4,x5,x6,x8,x9"
                                    << "2,3,5";
        QTest::newRow("two hidden") << "2,5" << false << "x1,x2,x3,x6,x9"
                                    << "1,3";
        // Both conditions must allow a category: with the adult switch on, a category hidden by
        // hand still stays out, so the result equals the "adult off" row.
        QTest::newRow("adult on, adult hidden") << "4" << true << "x1,x2,x3,x4,x5,x6,x8,x9"
                                                << "1,2,3,5";
        // a channel whose category the catalog does not list stays visible, even by that id
        QTest::newRow("unknown category id hidden") << "99" << false << "x1,x2,x3,x4,x5,x6,x8,x9"
                                                    << "1,2,3,5";
    }
    void visibility() {
        QFETCH(QString, hidden);
        QFETCH(bool, adult);
        QFETCH(QString, channels);
        QFETCH(QString, categories);
        Fixture f;
        f.index.setCategoriesHidden(split(hidden.toLatin1()), true);
        f.index.setShowAdult(adult);
        QCOMPARE(ids(f.index.visibleChannels()), split(channels.toLatin1()));
        // The count has its own accessor, so it is checked against the same expected list; a count
        // that was not refreshed together with the list would show up here.
        QCOMPARE(f.index.visibleChannelCount(), split(channels.toLatin1()).size());
        QCOMPARE(ids(f.index.visibleCategories()), split(categories.toLatin1()));
        // the search follows the same rule
        QCOMPARE(f.index.search(QStringLiteral("gece")).isEmpty(), !channels.contains(QLatin1String("x7")));
        // Both search expectations are worked out from the row instead of extra columns. A match
        // for "gece" depends on x7 being listed, and the matches for "trt" sit in category 1, so
        // they vanish in the one row that hides just that category.
        QCOMPARE(f.index.search(QStringLiteral("trt")).isEmpty(), hidden == QLatin1String("1"));
    }

    // Choosing a category by id lists all its channels, even if it is hidden or adult. Hiding and
    // the adult switch thin the combined lists, not a category the user opened directly.
    void categorySelectionIgnoresVisibility() {
        Fixture f;
        f.index.setCategoryHidden(*f.category("2"), true);
        f.index.selectCategory(QStringLiteral("4")); // adult, not shown
        QCOMPARE(ids(f.index.visibleChannels()), split("x7"));
        f.index.selectCategory(QStringLiteral("2")); // hidden
        QCOMPARE(ids(f.index.visibleChannels()), split("x4,x5"));
        f.index.selectCategory(QStringLiteral("77")); // no such category
        QVERIFY(f.index.visibleChannels().isEmpty());
        QCOMPARE(f.index.selectionLabel(), QStringLiteral("Kategori"));
        // Category 99 is missing from the catalog's category list, yet x9 refers to it. Channels
        // are grouped by the id they carry, so the group exists without a Category object.
        f.index.selectCategory(QStringLiteral("99")); // only channels know it
        QCOMPARE(ids(f.index.visibleChannels()), split("x9"));
    }

    // Two entries share an id in both lists. Lookup by id returns the one that comes later in the
    // catalog, for categories and channels alike, while lists built from the items keep both
    // entries.
    void lookupsKeepTheLaterDuplicate() {
        auto c = std::make_shared<ChannelCatalog>();
        c->categories = {cat("1", "Eski"), cat("1", "Yeni")};
        c->items = {chan("x1", 1, "İlk", "1"), chan("x1", 2, "İkinci", "1")};
        Fixture f(c);
        QCOMPARE(f.category("1")->name(), QStringLiteral("Yeni"));
        QCOMPARE(f.ch("x1")->name(), QStringLiteral("İkinci"));
        f.index.selectCategory(QStringLiteral("1"));
        QCOMPARE(f.index.visibleChannels().size(), 2); // the category lists both
        QCOMPARE(f.index.categoryOf(*f.ch("x1")).value()->name(), QStringLiteral("Yeni"));
        // For a channel whose category id is not listed, categoryOf gives an empty result, so
        // callers must test it before using the value.
        QVERIFY(!f.index.categoryOf(*chan("y", 1, "Y", "nope")));
    }

    void alphabeticalOrderAndItsCache() {
        Fixture f;
        // Taken before any sorting, as the reference for the way back to "default" further down.
        const QStringList catalogOrder = ids(f.index.visibleChannels());
        wait(f.index.setLiveSort(QStringLiteral("az")));
        QCOMPARE(f.index.liveSort(), QStringLiteral("az"));
        QCOMPARE(ids(f.index.visibleChannels()), split("x5,x2,x4,x8,x9,x3,x1,x6"));
        // the second read is the cached list itself
        QVERIFY(f.index.visibleChannels().isSharedWith(f.index.visibleChannels()));
        f.index.selectCategory(QStringLiteral("1"));
        // One category's list keeps the relative order of the full one: x5,x2,x4,x8,x9,x3,x1,x6
        // reduced to category 1 leaves x2,x3,x1.
        QCOMPARE(ids(f.index.visibleChannels()), split("x2,x3,x1"));
        // hiding drops the cached lists
        f.index.selectCategory(QStringLiteral("__all"));
        f.index.setCategoryHidden(*f.category("5"), true);
        // x8 is the sole channel of category 5, so the list is the earlier alphabetical one
        // without it. A list still cached from before the hiding would contain x8.
        QCOMPARE(ids(f.index.visibleChannels()), split("x5,x2,x4,x9,x3,x1,x6"));
        // Category 5 must be shown again first, or the comparison with catalogOrder would miss x8.
        f.index.setCategoryHidden(*f.category("5"), false);
        wait(f.index.setLiveSort(QStringLiteral("default")));
        QCOMPARE(ids(f.index.visibleChannels()), catalogOrder);
        // stored: a new index over the same file starts in that order
        wait(f.index.setLiveSort(QStringLiteral("az")));
        // This index gets neither a catalog nor a playlist. The sort order belongs to the
        // application preferences, so those alone must bring it back.
        CatalogIndex again;
        again.setAppPrefs(AppPrefs(f.prefs.reread()));
        QCOMPARE(again.liveSort(), QStringLiteral("az"));
    }

    void equalKeysKeepCatalogOrder() {
        auto c = std::make_shared<ChannelCatalog>();
        c->categories = {cat("1", "Genel")};
        c->items = {chan("b", 1, "Kanal D", "1"), chan("a1", 2, "Aynı", "1"), chan("a2", 3, "AYNI", "1"),
                    chan("a3", 4, "aynı", "1")};
        Fixture f(c);
        wait(f.index.setLiveSort(QStringLiteral("az")));
        QCOMPARE(ids(f.index.visibleChannels()), split("a1,a2,a3,b"));
    }

    // The alphabetical lists and the search are worked out once over the whole catalog and thinned
    // by visibility on reading: after hiding, they must equal what the visible channels alone give.
    void orderAndSearchFollowHiding() {
        // Category 3 is the adult one, recognised without being hidden by hand, so the three
        // visibility rules (adult, hidden, unlisted) all come into play here.
        auto c = std::make_shared<ChannelCatalog>();
        c->categories = {cat("1", "Ulusal"), cat("2", "Spor"),     cat("3", "XXX Gece"),
                         cat("4", "Haber"),  cat("5", "Belgesel"), cat("6", "Müzik")};
        const char* names[] = {"Kanal %1", "KANAL %1", "kanal %1 hd", "Spor %1", "Haber Spor %1"};
        // As 5 and 7 share no factor, each run of seven channels meets each category once: i = 0
        // to 6 gives 1, 6, 4, 2, 7, 5, 3. Each category thus holds 100 of the 700 channels. Names
        // repeat after 5 * 23 = 115 steps, so x0 and x115 are both "Kanal 0" and their order
        // depends on the tie rule.
        for (int i = 0; i < 700; ++i) {
            // categories interleaved, "7" not listed; names repeat, so keys are often equal
            const QString category = QString::number(1 + (i * 5) % 7);
            c->items.append(std::make_shared<const Channel>(
                QStringLiteral("x%1").arg(i), i % 90, QString::fromLatin1(names[i % 5]).arg(i % 23),
                std::nullopt, category, QStringLiteral("http://example.invalid/%1").arg(i)));
        }
        Fixture f(c);
        wait(f.index.setLiveSort(QStringLiteral("az")));
        // This marks 18 channels, from x0 to x697. A step of 41 spreads them over all seven
        // categories, so some favourites are hidden in the later checks and must not reach the
        // search results through their higher rank.
        for (int i = 0; i < 700; i += 41)
            f.index.toggleFavorite(*c->items[i]);
        // The reference order, computed without the index. The list is taken by value, so the
        // caller's copy stays in catalog order, and the sort must be stable because equal keys are
        // expected to keep that order.
        const auto byKey = [](CatalogIndex::Channels list) {
            std::stable_sort(list.begin(), list.end(), [](const Ptr<Channel>& a, const Ptr<Channel>& b) {
                return a->searchKey() < b->searchKey();
            });
            return list;
        };
        const QStringList queries = {QStringLiteral("kanal"), QStringLiteral("spor 1"), QStringLiteral("7"),
                                     QStringLiteral("hd"), QStringLiteral("haber")};
        // Compares the index with lists worked out from scratch for the current visibility. A
        // failing QVERIFY2 returns from the lambda alone, so the step text is what tells which
        // stage went wrong.
        const auto check = [&](const char* step) {
            const QSet<QString> favorites(f.index.favorites().cbegin(), f.index.favorites().cend());
            CatalogIndex::Channels visible;
            for (const auto& ch : c->items)
                if (f.index.channelVisible(*ch)) visible.append(ch);
            QCOMPARE(f.index.visibleChannels().size(), visible.size());
            QVERIFY2(ids(f.index.visibleChannels()) == ids(byKey(visible)), step);
            // The category lists are compared with all channels of the category, hidden or not,
            // because channelsFor does not apply visibility; it must only follow the alphabetical
            // order.
            for (const auto& category : c->categories) {
                CatalogIndex::Channels own;
                for (const auto& ch : c->items)
                    if (ch->categoryId() == category->id()) own.append(ch);
                QVERIFY2(ids(f.index.channelsFor(category->id())) == ids(byKey(own)), step);
            }
            // rankSearch gets only the visible channels here, while the index ranks the whole
            // catalog and thins it later. For both to agree, hidden matches must not take places
            // from visible ones or change their order.
            for (const QString& q : queries)
                QVERIFY2(ids(f.index.search(q)) == ids(rankSearch(visible, q, favorites)),
                         (QByteArray(step) + ": " + q.toUtf8()).constData());
        };
        // The four steps cover hiding, showing and the adult switch in both directions of list
        // size. At 100 channels per category, 600, 400, 500 and 700 channels are visible in turn;
        // the unlisted category 7 is counted each time.
        check("adult hidden");
        f.index.setCategoriesHidden(split("2,5"), true);
        check("two more hidden");
        f.index.setShowAdult(true);
        check("adult shown");
        f.index.setCategoriesHidden(split("2,5"), false);
        check("everything shown");
    }

    // The list of new channels follows the addition date, newest first, and the same visibility
    // rules as the other lists. x3, x5 and x8 are visible but do not appear in it.
    void newChannels() {
        Fixture f;
        QCOMPARE(ids(f.index.newChannels()), split("x6,x2,x4,x1,x9")); // newest first, adult left out
        QVERIFY(f.index.hasNewChannels());
        f.index.selectCategory(QStringLiteral("__new"));
        QCOMPARE(ids(f.index.visibleChannels()), split("x6,x2,x4,x1,x9"));
        f.index.setShowAdult(true);
        QCOMPARE(ids(f.index.newChannels()), split("x7,x6,x2,x4,x1,x9"));
        // From x7,x6,x2,x4,x1,x9 this takes x2 and x1 (category 1) and x6 (category 3). x7 remains
        // because the adult switch is still on.
        f.index.setCategoriesHidden(QStringList{QStringLiteral("1"), QStringLiteral("3")}, true);
        QCOMPARE(ids(f.index.newChannels()), split("x7,x4,x9"));

        // More channels than the limit, so the cut has to fall at the old end: x450 down to x251
        // makes 200 entries. Cutting before sorting by date would keep the wrong ones.
        Fixture big(numbered(450));
        QCOMPARE(big.index.newChannels().size(), CatalogIndex::maxNewChannels);
        QCOMPARE(big.index.newChannels().first()->id(), QStringLiteral("x450"));
        QCOMPARE(big.index.newChannels().last()->id(), QStringLiteral("x251"));

        // M3U channels carry no addition date
        Fixture m3u(m3uCatalog("#EXTM3U\n#EXTINF:-1 group-title=\"Haber\",Kanal A\nhttp://a.example/1\n"));
        QCOMPARE(m3u.index.visibleChannelCount(), 1);
        QVERIFY(m3u.index.newChannels().isEmpty());
        QVERIFY(!m3u.index.hasNewChannels());
    }

    // The expected text lists each group as name=ids, with groups joined by semicolons. Groups
    // stand in the order in which their first category appears, and a group name is used only when
    // there is more than one group to tell apart.
    void grouping_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("groups");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("all without prefix") << QStringList{"Haber", "Spor", "Belgesel"} << "=0,1,2";
        // Both categories share the prefix TR, so there is nothing to separate: a single group
        // with an empty name comes back, just as when no category has a prefix.
        QTest::newRow("one prefix only") << QStringList{"TR | Haber", "TR | Spor"} << "=0,1";
        // "Diğer" collects the categories without a prefix. It comes second because Sinema, its
        // first member, stands between the first TR and the first DE category; it is not moved to
        // the end.
        QTest::newRow("prefixes and none")
            << QStringList{"TR | Haber", "Sinema", "DE | Sport", "TR | Spor", "Müzik"}
            << "TR=0,3;Diğer=1,4;DE=2";
        QTest::newRow("adult left out") << QStringList{"TR | Haber", "XXX Gece", "DE | Sport"} << "TR=0;DE=2";
    }
    void grouping() {
        QFETCH(QStringList, names);
        QFETCH(QString, groups);
        auto c = std::make_shared<ChannelCatalog>();
        // The position in the list serves as the id, so the numbers in the groups column can be
        // read directly as places in the names column.
        for (qsizetype i = 0; i < names.size(); ++i)
            c->categories.append(cat(QByteArray::number(i).constData(), names[i].toUtf8().constData()));
        Fixture f(c);
        QStringList got;
        for (const auto& [name, list] : f.index.groupedCategories())
            got << name + QLatin1Char('=') + ids(list).join(QLatin1Char(','));
        QCOMPARE(got.join(QLatin1Char(';')), groups);
    }

    // Groups are formed from the visible categories. Once 3 and 5 are hidden, and with the adult
    // category 4 left out, 1 and 2 remain as a single group, which therefore loses its name.
    void groupsFollowHiding() {
        Fixture f;
        QCOMPARE(f.index.groupedCategories().size(), 3); // TR, DE, Diğer
        f.index.setCategoriesHidden(QStringList{QStringLiteral("3"), QStringLiteral("5")}, true);
        QCOMPARE(f.index.groupedCategories().size(), 1);
        QCOMPARE(f.index.groupedCategories().first().first, QString());
        QCOMPARE(ids(f.index.groupedCategories().first().second), split("1,2"));
    }

    void selectionLabel_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::newRow("all") << "__all"
                             << "Tüm kanallar";
        QTest::newRow("fav") << "__fav"
                             << "Favoriler";
        QTest::newRow("recent") << "__recent"
                                << "Son izlenenler";
        QTest::newRow("new") << "__new"
                             << "Yeni eklenenler";
        QTest::newRow("unknown") << "42"
                                 << "Kategori";
        // An id that starts like the built-in ones gets no special treatment if the index does not
        // know it; it falls back to the same label as a missing category.
        QTest::newRow("unknown virtual") << "__cont"
                                         << "Kategori";
        // The label splits the raw name "UK: NEWS" into prefix and title and softens the capitals,
        // giving "UK · News".
        QTest::newRow("with prefix") << "uk"
                                     << "UK · News";
        QTest::newRow("without prefix") << "plain"
                                        << "Belgesel";
    }
    void selectionLabel() {
        QFETCH(QString, id);
        QFETCH(QString, label);
        Fixture f(m3uCatalog("#EXTM3U\n"
                             "#EXTINF:-1 group-title=\"UK: NEWS\",BBC\nhttp://a.example/1\n"
                             "#EXTINF:-1 group-title=\"Belgesel\",Doku\nhttp://a.example/2\n"));
        // the parser numbers its categories; find them by their raw names
        QString realId = id;
        for (const auto& c : f.index.catalog()->categories) {
            if (id == QLatin1String("uk") && c->name() == QLatin1String("UK: NEWS")) realId = c->id();
            if (id == QLatin1String("plain") && c->name() == QLatin1String("Belgesel")) realId = c->id();
        }
        f.index.selectCategory(realId);
        QCOMPARE(f.index.selectionLabel(), label);
    }

    // Checks ranking, number search and the limit on results. Favourites rank above better text
    // matches, so marking x4 moves it ahead of x5 for the same query.
    void search() {
        Fixture f;
        QCOMPARE(ids(f.index.search(QStringLiteral("spor"))).first(),
                 QStringLiteral("x5")); // A Spor, shorter
        f.index.toggleFavorite(*f.ch("x4"));
        QCOMPARE(ids(f.index.search(QStringLiteral("spor"))).first(),
                 QStringLiteral("x4"));                                  // favourite first
        QCOMPARE(ids(f.index.search(QStringLiteral("6"))), split("x6")); // by number
        // A query of blanks alone finds nothing; it does not match the whole catalog.
        QVERIFY(f.index.search(QStringLiteral("  ")).isEmpty());
        // a hidden favourite leaves the search but stays a favourite
        f.index.setCategoryHidden(*f.category("2"), true);
        QVERIFY(!ids(f.index.search(QStringLiteral("spor"))).contains(QStringLiteral("x4")));
        QVERIFY(!ids(f.index.visibleChannels()).contains(QStringLiteral("x4")));
        // favoriteChannels does not apply hiding, unlike the search and the full list: x4 is gone
        // from both of those but is still listed here.
        QCOMPARE(ids(f.index.favoriteChannels()), split("x4"));

        Fixture big(numbered(450));
        QCOMPARE(big.index.search(QStringLiteral("kanal")).size(), CatalogIndex::maxSearchResults);
    }

    // Each word of the query must begin some word of the name, in any order, so "spo canl" finds
    // "Canlı Spor". Results run from the largest category to the smallest, which puts s2 with 9
    // channels ahead of s1 with 3.
    void searchCategories_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("found");
        QTest::newRow("word beginning") << "spo"
                                        << "s2,s1";
        QTest::newRow("not inside a word") << "por"
                                           << "";
        QTest::newRow("every word must begin one") << "spo canl"
                                                   << "s2";
        QTest::newRow("letter case and accents") << "SPÖ"
                                                 << "s2,s1";
        // "Haber 12" has a word that begins with 12, yet a query that is just a number finds no
        // category.
        QTest::newRow("a number") << "12"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("hidden left out") << "belg"
                                         << "";
        QTest::newRow("adult left out") << "xxx"
                                        << "";
    }
    void searchCategories() {
        QFETCH(QString, query);
        QFETCH(QString, found);
        auto c = std::make_shared<ChannelCatalog>();
        // The adult category a also contains the word "Spor" and is the largest with 50, so it
        // would lead the "spo" results if the adult rule were not applied.
        c->categories = {cat("s1", "Spor", 3), cat("s2", "Canlı Spor", 9), cat("b", "Belgesel", 4),
                         cat("a", "XXX Spor", 50), cat("n", "Haber 12", 1)};
        Fixture f(c);
        f.index.setCategoryHidden(*f.category("b"), true);
        QCOMPARE(ids(f.index.searchCategories(query)), split(found.toLatin1()));
    }

    void searchCategoriesKeepsTheTwelveLargest() {
        auto c = std::make_shared<ChannelCatalog>();
        for (int i = 1; i <= 20; ++i)
            c->categories.append(
                std::make_shared<const Category>(QString::number(i), QStringLiteral("Spor %1").arg(i), i));
        Fixture f(c);
        const auto found = f.index.searchCategories(QStringLiteral("spor"));
        // Sizes run from 1 to 20, so the twelve largest are 20 down to 9. Stopping after the first
        // twelve matches in catalog order would return 1 to 12 instead.
        QCOMPARE(found.size(), CatalogIndex::maxCategoryResults);
        QCOMPARE(found.first()->id(), QStringLiteral("20"));
        QCOMPARE(found.last()->id(), QStringLiteral("9"));
    }

    // toggleFavorite returns the new state: true after marking, false after removing. Each of the
    // first four calls gives one changed signal and the list keeps the order of marking, so a
    // channel marked again moves to the end.
    void favorites() {
        Fixture f;
        QSignalSpy spy(&f.index, &CatalogIndex::changed);
        QVERIFY(f.index.toggleFavorite(*f.ch("x3")));
        QVERIFY(f.index.toggleFavorite(*f.ch("x1")));
        QCOMPARE(f.index.favorites(), split("x3,x1"));
        QVERIFY(!f.index.toggleFavorite(*f.ch("x3")));
        QCOMPARE(f.index.favorites(), split("x1"));
        QVERIFY(f.index.toggleFavorite(*f.ch("x3"))); // marked again: at the end
        QCOMPARE(f.index.favorites(), split("x1,x3"));
        QCOMPARE(spy.count(), 4);
        QVERIFY(f.index.isFavorite(*f.ch("x1")));
        QVERIFY(!f.index.isFavorite(*f.ch("x2")));
        QCOMPARE(f.stored("fav"), split("x1,x3"));
        // unknown ids are skipped but kept; a hidden category's favourite stays listed
        f.index.toggleFavorite(*f.ch("x7"));
        // This channel is not in the catalog. Its id is stored all the same, so a favourite
        // survives while a catalog lacks it, but there is no channel to list for it.
        f.index.toggleFavorite(*chan("gone", 1, "Gone", "1"));
        f.index.setCategoryHidden(*f.category("1"), true);
        f.index.selectCategory(QStringLiteral("__fav"));
        QCOMPARE(f.stored("fav"), split("x1,x3,x7,gone"));
        // an adult favourite only while adult content is shown
        QCOMPARE(ids(f.index.visibleChannels()), split("x1,x3"));
        f.index.setShowAdult(true);
        QCOMPARE(ids(f.index.visibleChannels()), split("x1,x3,x7"));
    }

    // The recent list keeps the newest channel first and has no repeats. The stored ids and the
    // listed channels differ: recentChannelIds gives all of them, while recentChannels leaves out
    // what may not be shown.
    void recentChannels() {
        Fixture f(numbered(40));
        QSignalSpy changed(&f.index, &CatalogIndex::changed);
        QSignalSpy remembered(&f.index, &CatalogIndex::lastChannelRemembered);
        for (int i = 1; i <= 31; ++i)
            f.index.rememberChannel(*f.index.channelById(QStringLiteral("x%1").arg(i)));
        // Remembering a channel sends lastChannelRemembered with the id, and not changed, so
        // zapping does not make each listener rebuild its lists.
        QCOMPARE(changed.count(), 0); // listeners see it at their next rebuild
        QCOMPARE(remembered.count(), 31);
        QCOMPARE(remembered.last().first().toString(), QStringLiteral("x31"));
        QCOMPARE(f.index.lastChannelId(), QStringLiteral("x31"));
        // After 31 channels the list holds x31 down to x2, which is 30 entries.
        QCOMPARE(f.index.recentChannelIds().size(), LibraryPrefs::maxRecentChannels);
        QCOMPARE(f.index.recentChannelIds().first(), QStringLiteral("x31"));
        QCOMPARE(f.index.recentChannelIds().last(), QStringLiteral("x2")); // x1 pushed out
        f.index.rememberChannel(*f.ch("x10"));                             // again: to the front, once
        QCOMPARE(f.index.recentChannelIds().size(), LibraryPrefs::maxRecentChannels);
        QCOMPARE(f.index.recentChannelIds().mid(0, 3), split("x10,x31,x30"));
        QCOMPARE(f.index.recentChannelIds().count(QStringLiteral("x10")), 1);
        QCOMPARE(f.stored("recent"), f.index.recentChannelIds());
        QCOMPARE(ids(f.index.recentChannels()).mid(0, 2), split("x10,x31"));

        // the parental lock also keeps adult channels out of the recent list
        auto adult = std::make_shared<ChannelCatalog>(*f.index.catalog());
        // The catalog in use is shared as const, so the extra adult channel goes into a copy,
        // which is then handed over with setCatalog.
        adult->categories.append(cat("xx", "XXX Gece"));
        adult->items.append(chan("a1", 99, "Gece", "xx"));
        f.index.setCatalog(adult);
        f.index.rememberChannel(*f.ch("a1"));
        // The adult channel is recorded even while it may not be shown; the filter works on
        // reading. Switching adult content on therefore makes it appear without playing it again.
        QCOMPARE(f.index.recentChannelIds().first(), QStringLiteral("a1"));
        QCOMPARE(ids(f.index.recentChannels()).first(), QStringLiteral("x10"));
        f.index.setShowAdult(true);
        QCOMPARE(ids(f.index.recentChannels()).first(), QStringLiteral("a1"));
        f.index.setShowAdult(false);
        // Drops the signals from the new catalog and the two adult switches, so the count at the
        // end covers just the removal and the clearing.
        changed.clear();

        f.index.removeRecentChannel(*f.ch("x31"));
        QCOMPARE(f.index.recentChannelIds().mid(0, 3), split("a1,x10,x30"));
        QCOMPARE(f.stored("recent"), f.index.recentChannelIds());
        f.index.clearRecentChannels();
        QVERIFY(f.index.recentChannelIds().isEmpty());
        QVERIFY(f.stored("recent").isEmpty());
        QCOMPARE(changed.count(), 2);
    }

    // Selecting a category records it, newest first, up to six: after 1 to 7 the list is
    // 7,6,5,4,3,2. The built-in selections such as __fav are not recorded.
    void recentCategories() {
        auto c = std::make_shared<ChannelCatalog>();
        for (int i = 1; i <= 7; ++i)
            c->categories.append(
                std::make_shared<const Category>(QString::number(i), QStringLiteral("Paket %1").arg(i)));
        c->categories.append(cat("8", "XXX Gece"));
        Fixture f(c);
        for (int i = 1; i <= 7; ++i)
            f.index.selectCategory(QString::number(i));
        QCOMPARE(f.index.recentCategoryIds(), split("7,6,5,4,3,2"));
        for (const char* v : {"__fav", "__all", "__recent", "__new"})
            f.index.selectCategory(QString::fromLatin1(v));
        QCOMPARE(f.index.recentCategoryIds(), split("7,6,5,4,3,2"));
        QCOMPARE(f.stored("recentCats"), split("7,6,5,4,3,2"));
        f.index.selectCategory(QStringLiteral("8"));  // adult, not shown
        f.index.selectCategory(QStringLiteral("77")); // unknown
        f.index.setCategoryHidden(*f.category("6"), true);
        QCOMPARE(f.index.recentCategoryIds(), split("77,8,7,6,5,4"));
        // From 77,8,7,6,5,4 this leaves out 77 (unknown), 8 (adult) and 6 (hidden). The ids
        // themselves stay in the list and still take up places in it.
        QCOMPARE(ids(f.index.recentCategories()), split("7,5,4"));
        f.index.removeRecentCategory(*f.category("7"));
        // Removing an entry leaves five; 3 and 2, pushed out earlier, do not come back.
        QCOMPARE(f.index.recentCategoryIds(), split("77,8,6,5,4"));
        QCOMPARE(f.stored("recentCats"), split("77,8,6,5,4"));
    }

    // Hiding the selected category moves the selection to __all, while hiding another one leaves
    // it alone. This concerns the moment of hiding: a category that is already hidden can still be
    // selected afterwards.
    void hidingAndTheSelection() {
        Fixture f;
        f.index.selectCategory(QStringLiteral("2"));
        f.index.setCategoryHidden(*f.category("1"), true); // another one: the selection stays
        QCOMPARE(f.index.categoryId(), QStringLiteral("2"));
        f.index.setCategoryHidden(*f.category("2"), true);
        QCOMPARE(f.index.categoryId(), QStringLiteral("__all"));
        QCOMPARE(ids(f.index.hiddenCategories()), split("1,2"));
        QCOMPARE(f.index.hiddenCategoryIds(), split("1,2"));
        f.index.setCategoryHidden(*f.category("1"), false);
        QCOMPARE(f.index.hiddenCategoryIds(), split("2"));
        QCOMPARE(f.stored("hidden"), split("2"));
        f.index.setCategoryHidden(*f.category("2"), true); // already hidden: no repeat
        QCOMPARE(f.stored("hidden"), split("2"));
    }

    // Hiding several categories in one call must cost one signal and one recount, whatever their
    // number; a loop over setCategoryHidden would give three of each.
    void hidingManyIsOneChange() {
        Fixture f;
        f.index.selectCategory(QStringLiteral("3"));
        QSignalSpy spy(&f.index, &CatalogIndex::changed);
        const quint64 recounts = f.index.revisions().visibility;
        f.index.setCategoriesHidden({f.category("5"), f.category("3"), f.category("1")}, true);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(f.index.revisions().visibility, recounts + 1);
        QCOMPARE(f.index.categoryId(), QStringLiteral("__all"));
        QCOMPARE(f.stored("hidden"), split("5,3,1"));              // in the order hidden
        QCOMPARE(ids(f.index.hiddenCategories()), split("1,3,5")); // in catalog order
        // With 1, 3 and 5 hidden and adult content off, x4, x5 and x9 are left.
        QCOMPARE(f.index.visibleChannelCount(), 3);
        f.index.setCategoriesHidden({f.category("3"), f.category("1")}, false);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(f.stored("hidden"), split("5"));
        // Category 3 was selected before it was hidden. Showing it again does not bring that
        // selection back.
        QCOMPARE(f.index.categoryId(), QStringLiteral("__all"));
    }

    void adultSwitch_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("after");
        QTest::newRow("adult category selected") << "4"
                                                 << "__all";
        QTest::newRow("normal category selected") << "2"
                                                  << "2";
        QTest::newRow("favourites selected") << "__fav"
                                             << "__fav";
    }
    // Switching adult content off must not leave an adult category open, so a selection of
    // category 4 falls back to __all, while other selections stay. Turning it on first is what
    // gives 9 channels; without x7 there are 8.
    void adultSwitch() {
        QFETCH(QString, selected);
        QFETCH(QString, after);
        Fixture f;
        f.index.setShowAdult(true);
        QCOMPARE(f.index.visibleChannelCount(), 9);
        f.index.selectCategory(selected);
        f.index.setShowAdult(false);
        QCOMPARE(f.index.categoryId(), after);
        QCOMPARE(f.index.visibleChannelCount(), 8);
        QVERIFY(f.index.isLocked(*f.ch("x7")));
        QVERIFY(!f.index.isLocked(*f.ch("x1")));
        QVERIFY(!f.index.isLocked(*f.ch("x9"))); // unknown category
        f.index.setShowAdult(true);
        QVERIFY(!f.index.isLocked(*f.ch("x7")));
    }

    void adultSwitchIsGlobalAndStored() {
        Fixture f;
        f.index.setShowAdult(true);
        // The fixture works with playlist 3. Moving to playlist 4 over the same store replaces the
        // personal lists, but the adult switch is not one of them and must stay on.
        f.index.setLibraryPrefs(LibraryPrefs(f.store, 4)); // another playlist
        QVERIFY(f.index.showAdult());
        QCOMPARE(f.index.visibleChannelCount(), 9);
        // a later run, before any playlist is loaded
        CatalogIndex again;
        again.setAppPrefs(AppPrefs(f.prefs.reread()));
        QVERIFY(again.showAdult());
        again.setShowAdult(false); // stored without a playlist's lists too
        // Any playlist number will do here: 12 has no lists of its own, and it still reads the
        // switch because the value is stored once for all playlists.
        QVERIFY(!LibraryPrefs(again.appPrefs().store(), 12).showAdult());
        QVERIFY(readAll(again.appPrefs().store()->fileName()).contains("[\"showAdult\",false]"));
    }

    // Favourites, hidden categories and both recent lists belong to one playlist. Playlist 4
    // starts with empty lists, which brings the count back to 8, and the lists of playlist 3 stay
    // in the store until it is loaded again.
    void personalListsFollowThePlaylist() {
        Fixture f;
        f.index.toggleFavorite(*f.ch("x2"));
        f.index.setCategoryHidden(*f.category("5"), true);
        f.index.selectCategory(QStringLiteral("1"));
        f.index.rememberChannel(*f.ch("x6"));
        f.index.setLibraryPrefs(LibraryPrefs(f.store, 4));
        QVERIFY(f.index.favorites().isEmpty());
        QVERIFY(f.index.favoriteChannels().isEmpty());
        QVERIFY(f.index.hiddenCategories().isEmpty());
        QVERIFY(f.index.recentChannelIds().isEmpty());
        QVERIFY(f.index.recentCategoryIds().isEmpty());
        QCOMPARE(f.index.visibleChannelCount(), 8);
        // back, and after a restart on the same folder
        CatalogIndex again;
        const auto reread = f.prefs.reread();
        again.setAppPrefs(AppPrefs(reread));
        again.setLibraryPrefs(LibraryPrefs(reread, 3));
        // The catalog arrives after the preferences, and the hidden list must still be applied to
        // it: 8 channels less x8 from category 5 gives 7.
        again.setCatalog(sampleCatalog());
        QCOMPARE(again.favorites(), split("x2"));
        QCOMPARE(ids(again.hiddenCategories()), split("5"));
        QCOMPARE(again.recentChannelIds(), split("x6"));
        QCOMPARE(again.recentCategoryIds(), split("1"));
        QCOMPARE(again.visibleChannelCount(), 7);
        const QByteArray file = readAll(f.prefs.file());
        QVERIFY(file.contains("[\"pl.3.fav\",[\"x2\"]]"));
        QVERIFY(file.contains("[\"pl.3.hidden\",[\"5\"]]"));
    }

    // The PIN is kept as a hash, so the checks look for that hash in the store and for the absence
    // of the digits in the file. Comparison is exact, without trimming: "1234 " with a trailing
    // blank is refused. Setting nullopt removes the PIN.
    void parentalPin() {
        Fixture f;
        QVERIFY(!f.index.hasPin());
        QVERIFY(!f.index.checkPin(QString()));
        QSignalSpy spy(&f.index, &CatalogIndex::changed);
        wait(f.index.setPin(QStringLiteral("1234")));
        QCOMPARE(spy.count(), 1);
        QVERIFY(f.index.hasPin());
        QVERIFY(f.index.checkPin(QStringLiteral("1234")));
        QVERIFY(!f.index.checkPin(QStringLiteral("1234 ")));
        QVERIFY(!f.index.checkPin(QStringLiteral("4321")));
        QCOMPARE(f.store->text(QStringLiteral("parentalPin")), AppPrefs::hash(QStringLiteral("1234")));
        QVERIFY(!readAll(f.prefs.file()).contains("1234"));
        wait(f.index.setPin(std::nullopt));
        QVERIFY(!f.index.hasPin());
        QVERIFY(!f.index.checkPin(QStringLiteral("1234")));
        // before start-up has loaded the preferences
        const CatalogIndex early;
        QVERIFY(!early.hasPin());
        QVERIFY(early.checkPin(QStringLiteral("0000")));
    }

    void languagesAndMovieOrder() {
        Fixture f;
        QCOMPARE(f.index.audioLang(), QStringLiteral("auto"));
        QCOMPARE(f.index.subtitleLang(), QStringLiteral("auto"));
        QCOMPARE(f.index.vodSort(), QStringLiteral("default"));
        QSignalSpy spy(&f.index, &CatalogIndex::changed);
        wait(f.index.setAudioLang(QStringLiteral("tr")));
        wait(f.index.setSubtitleLang(QStringLiteral("off")));
        wait(f.index.setVodSort(QStringLiteral("rating")));
        // Each of the three setters sends changed once, so open pages can react to a new language
        // or order.
        QCOMPARE(spy.count(), 3);
        const AppPrefs reread(f.prefs.reread());
        QCOMPARE(reread.audioLang(), QStringLiteral("tr"));
        QCOMPARE(reread.subtitleLang(), QStringLiteral("off"));
        QCOMPARE(reread.vodSort(), QStringLiteral("rating"));
        // without preferences nothing is stored and nothing fails
        CatalogIndex none;
        // With no preferences set, the setters finish without effect and the getters keep
        // returning the defaults.
        wait(none.setAudioLang(QStringLiteral("en")));
        QCOMPARE(none.audioLang(), QStringLiteral("auto"));
        wait(none.setLiveSort(QStringLiteral("az")));
        QCOMPARE(none.liveSort(), QStringLiteral("default"));
    }

    // Follows the steps of a reload. A null catalog empties the lists but keeps the selection, so
    // the same category is open when the new data arrives; Selection::all resets it instead.
    // clear() also drops the playlist's preferences.
    void catalogHandOver() {
        Fixture f;
        f.index.selectCategory(QStringLiteral("2"));
        f.index.setCatalog(nullptr); // a load starts: empty, selection kept
        QCOMPARE(f.index.categoryId(), QStringLiteral("2"));
        QCOMPARE(f.index.visibleChannelCount(), 0);
        QVERIFY(f.index.visibleCategories().isEmpty());
        QVERIFY(!f.index.channelById(QStringLiteral("x1")));
        f.index.setCatalog(sampleCatalog(), CatalogIndex::Selection::all);
        QCOMPARE(f.index.categoryId(), QStringLiteral("__all"));
        QCOMPARE(f.index.visibleChannelCount(), 8);
        f.index.toggleFavorite(*f.ch("x1"));
        f.index.clear();
        QVERIFY(f.index.favorites().isEmpty());
        QVERIFY(f.index.visibleChannels().isEmpty());
        QVERIFY(!f.index.hasLibraryPrefs());
        f.index.toggleFavorite(*chan("x2", 2, "ATV", "1")); // no playlist: memory only
        // The store still has x1 from before clear(): neither the clearing nor the later toggle of
        // x2 may write to the playlist that was left.
        QCOMPARE(f.stored("fav"), split("x1"));
    }

    // Lookups built on another thread are swapped in whole, the personal lists applied to them;
    // the old ones and a superseded build are freed (on a worker, for lists this large).
    void lookupsBuiltElsewhere() {
        Fixture f;
        f.index.selectCategory(QStringLiteral("2"));
        f.index.setCategoryHidden(*f.category("3"), true);
        std::shared_ptr<const ChannelCatalog> big = numbered(3000);
        const std::weak_ptr<const ChannelCatalog> bigAlive = big;
        std::shared_ptr<const CatalogIndex::Built> built;
        // build touches no CatalogIndex object, so it can run on another thread. The join comes
        // before built is read, which makes the result visible here without a lock.
        std::thread worker([&] { built = CatalogIndex::build(big); });
        worker.join();
        // Gives up the test's own reference. Otherwise the weak pointer could not expire later,
        // whatever the index did.
        big.reset();
        QCOMPARE(built->catalog()->items.size(), 3000);

        const quint64 before = f.index.revisions().catalog;
        QSignalSpy changes(&f.index, &CatalogIndex::changed);
        f.index.setIndexed(std::move(built), CatalogIndex::Selection::all);
        QCOMPARE(changes.count(), 1);
        QVERIFY(f.index.revisions().catalog > before);
        QCOMPARE(f.index.categoryId(), QStringLiteral("__all"));
        QCOMPARE(f.index.visibleChannelCount(), 3000);
        QCOMPARE(f.index.channelById(QStringLiteral("x17"))->name(), QStringLiteral("Kanal 17"));
        QCOMPARE(f.index.channelsFor(QStringLiteral("1")).size(), 3000);
        QCOMPARE(f.index.newChannels().first()->id(), QStringLiteral("x3000"));
        // Category 1 holds all 3000 channels, so hiding it empties both the full list and the list
        // of new ones. The test reaches it through categoryById, as the lookups now come from the
        // swapped-in build.
        f.index.setCategoryHidden(**f.index.categoryById(QStringLiteral("1")), true);
        QCOMPARE(f.index.visibleChannelCount(), 0);
        QVERIFY(f.index.newChannels().isEmpty());
        // Category 3 does not exist in the new catalog, but its id stays in the hidden list, so it
        // will be hidden again when a catalog has it.
        QCOMPARE(f.index.hiddenCategoryIds(), split("3,1"));

        // Passing null leaves an empty catalog behind, not a null one, so catalog() can still be
        // read.
        f.index.setIndexed(nullptr);
        QCOMPARE(f.index.catalog()->items.size(), 0);
        QVERIFY(!f.index.channelById(QStringLiteral("x17")));
        // The memory is freed on a worker, at no fixed time, so the test polls instead of checking
        // once.
        QTRY_VERIFY(bigAlive.expired());

        auto stale = CatalogIndex::build(numbered(3000));
        const std::weak_ptr<const ChannelCatalog> staleAlive = stale->catalog();
        CatalogIndex::release(std::move(stale));
        // release must take over the caller's reference. If stale still held one, the build would
        // live on, and the last owner would free it on its own thread.
        QVERIFY(!stale);
        QTRY_VERIFY(staleAlive.expired());
        QVERIFY(f.index.visibleChannels().isEmpty());
    }

    // The programme guide comes from a replaceable source. Without one, epgFor gives an empty
    // list, and a source that throws leads to the same result, so callers need no error handling
    // of their own.
    void guide() {
        Fixture f;
        QVERIFY(wait(f.index.epgFor(f.ch("x1"))).isEmpty()); // no playlist selected
        f.index.setGuideSource([](const Ptr<Channel>& ch) -> QCoro::Task<QList<EpgEntry>> {
            // The exception leaves through the coroutine's task and surfaces when that is awaited,
            // which is where the index has to catch it. x1 takes the other path and returns one
            // entry titled with its name, "TRT 1".
            if (ch->id() == QLatin1String("x2")) throw std::runtime_error("guide down");
            co_return QList<EpgEntry>{EpgEntry{ch->name(), QDateTime::fromSecsSinceEpoch(0, Qt::UTC),
                                               QDateTime::fromSecsSinceEpoch(3600, Qt::UTC)}};
        });
        const QList<EpgEntry> got = wait(f.index.epgFor(f.ch("x1")));
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().title, QStringLiteral("TRT 1"));
        QVERIFY(wait(f.index.epgFor(f.ch("x2"))).isEmpty());
    }
};

// Runs the tests with a QCoreApplication and no GUI. The moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCatalogIndex)
#include "tst_catalogindex.moc"
