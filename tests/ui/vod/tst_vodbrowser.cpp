// SPDX-License-Identifier: GPL-3.0-or-later
#include "continuerowmodel.h"
#include "librarysheetmodel.h"
#include "posterlook.h"
#include "prefsstore.h"
#include "vmetrics.h"
#include "vodbrowsermodel.h"
#include "vodcell.h"
#include "voddetailviewmodel.h"
#include "vodfeed.h"

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmor;
using namespace velmor::ui;

namespace {

// Noon UTC on a fixed day of January 2024, so sorting by added date does not depend on the
// machine's zone or the current date. The argument must be 1 to 31, otherwise the QDate is
// invalid.
QDateTime day(int d) {
    return QDateTime(QDate(2024, 1, d), QTime(12, 0), Qt::UTC);
}

// Two plain categories, one adult one; ratings, years and added dates chosen so that every order
// differs from the catalogue order.
std::shared_ptr<const MovieLibrary> movieLibrary() {
    auto c = std::make_shared<Catalog<Movie>>();
    // The counts match the items below: three films in "1", one in "2", one in "9". Tests read
    // these numbers back, as in the chip text ending in 3 and the chooser's total of 4, so an
    // added film needs its count changed too.
    c->categories = {std::make_shared<Category>(QStringLiteral("1"), QStringLiteral("TR | Aksiyon"), 3),
                     std::make_shared<Category>(QStringLiteral("2"), QStringLiteral("EN | Dram"), 1),
                     std::make_shared<Category>(QStringLiteral("9"), QStringLiteral("XXX Yetişkin"), 1)};
    // Names go through fromUtf8 because they hold Turkish letters; category ids are plain digits,
    // for which fromLatin1 is enough.
    const auto m = [](qint64 id, const char* name, std::optional<double> rating, const char* cat,
                      std::optional<QDateTime> added) {
        return std::make_shared<Movie>(id, QString::fromUtf8(name), std::nullopt, rating,
                                       QString::fromLatin1(cat), QStringLiteral("mp4"), added);
    };
    // Item 2 has neither rating nor date, to show where such films land in the sorted lists. Item
    // 5 has both the highest rating and the latest date, so if the adult rule failed it would show
    // up at the top. The years in brackets are not part of the titles the tests expect.
    c->items = {m(1, "Zeytin Ağacı (2019)", 6.5, "1", day(3)),
                m(2, "Ağır Roman", std::nullopt, "1", std::nullopt), m(3, "Bozkır (2021)", 8.1, "2", day(9)),
                m(4, "Çiçek Abbas", 7.0, "1", day(5)), m(5, "Gizli Film", 9.9, "9", day(20))};
    return std::make_shared<MovieLibrary>(c);
}

// Two series in a category without a language prefix, which gives the chooser its case of a single
// group. The id doubles as the day added, so ids here must stay within a month's days.
std::shared_ptr<const SeriesLibrary> seriesLibrary() {
    auto c = std::make_shared<Catalog<Series>>();
    c->categories = {std::make_shared<Category>(QStringLiteral("5"), QStringLiteral("Yerli Diziler"), 2)};
    const auto s = [](qint64 id, const char* name) {
        return std::make_shared<Series>(id, QString::fromUtf8(name), std::nullopt, 7.5, std::nullopt,
                                        std::nullopt, std::nullopt, QStringLiteral("5"), day(int(id)));
    };
    c->items = {s(10, "Kuzey Yıldızı"), s(11, "Sahil Kasabası")};
    return std::make_shared<SeriesLibrary>(c);
}

// Titles in row order as a view would read them, so a comparison checks both the filtering and the
// order.
QStringList names(const VodBrowserModel& m) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out.append(m.data(m.index(r), VodBrowserModel::TitleRole).toString());
    return out;
}

// The key's first letter tells the kind: "m1" is film 1, "e101" episode 101. An episode also needs
// its series id, which is what ties it to a series' cell. A larger t means watched more recently.
// The title is the key itself, so a card for an item missing from the catalogue can be recognised
// by it.
ProgressEntry entry(const QString& key, int pos, int dur, qint64 t,
                    std::optional<qint64> series = std::nullopt) {
    ProgressEntry e;
    e.key = key;
    e.position = std::chrono::seconds(pos);
    e.duration = std::chrono::seconds(dur);
    e.time = t;
    e.title = key;
    e.seriesId = series;
    return e;
}

} // namespace

// Each test builds its own models from snapshot() and changes just the fields it is about. The
// temporary folder is shared by the tests and holds their progress files.
class TestVodBrowser : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // A panel playlist with both libraries filled and no favourites, progress or error set. The
    // copy belongs to the caller, who may edit it and hand it to a model again to play a later
    // state.
    VodSnapshot snapshot() {
        VodSnapshot s;
        s.playlistId = 1;
        s.panel = true;
        s.movies = movieLibrary();
        s.series = seriesLibrary();
        return s;
    }

    // Saves the entries to a store of their own. The static counter gives each call a new file
    // name, so progress from one test cannot appear in another.
    std::shared_ptr<WatchProgress> progress(const QList<ProgressEntry>& entries) {
        static int n = 0;
        auto store = std::make_shared<PrefsStore>(dir_.filePath(QStringLiteral("p%1.jsonl").arg(++n)));
        auto wp = std::make_shared<WatchProgress>(store, 1);
        for (const auto& e : entries) {
            // Waits for each save before starting the next, so all the entries are in when the
            // object is returned and the caller can put it straight into a snapshot.
            auto t = wp->save(e);
            QCoro::waitFor(t);
        }
        // The playlist id 1 given to the object above is the one snapshot() carries.
        return wp;
    }

private Q_SLOTS:
    // The count does not simply grow with the width: 650 gives 5 columns, or 130 px each with its
    // gap, and at that density 2400 would give 18, yet 12 are expected. At the low end 100 and 300
    // both give 2.
    void columnsByWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 300.0 << 2;
        QTest::newRow("650") << 650.0 << 5;
        QTest::newRow("wide") << 2400.0 << 12;
        QTest::newRow("clamped to two") << 100.0 << 2;
    }
    void columnsByWidth() {
        QFETCH(double, width);
        QFETCH(int, columns);
        VodBrowserModel m;
        m.setGridWidth(width);
        QCOMPARE(m.columns(), columns);
        // The cells and the gaps fill the width exactly, and the row height follows the cell width.
        QCOMPARE(m.cellWidth() * columns + (columns - 1) * VMetrics::kGridGap, std::max(width, 0.0) + 0.0);
        // The expected height is worked out from the model's own cell width, so this holds at each
        // tested width without a table of heights.
        QCOMPARE(m.cellHeight(), PosterLook::cardHeight(1, m.cellWidth()));
        // Both sides of the next check use the present cell width, so only the larger text can
        // make the cell higher.
        m.setTextScale(1.5);
        QVERIFY(m.cellHeight() > PosterLook::cardHeight(1, m.cellWidth()));
    }

    void cardHeightAndTints() {
        // An exact value for one width, so a change to the card's measures shows here even though
        // the column test, which compares the model with the same function, would still pass.
        QCOMPARE(PosterLook::cardHeight(1, 120), 221.75);
        // FNV-1a: the reference value for "a", so the colours cannot drift between builds or runs.
        QCOMPARE(PosterLook::stableHash(QStringLiteral("a")), 0xe40c292cu);
        // With no characters to mix in, the hash is FNV-1a's 32-bit starting value, unchanged.
        QCOMPARE(PosterLook::stableHash(QString()), 2166136261u);
        QSet<int> used;
        // 64 titles make 8 per colour on average. The set keeps distinct indexes, so its size
        // reaches the palette's only if each colour came up at least once.
        for (int i = 0; i < 64; ++i)
            used.insert(PosterLook::paletteIndex(QStringLiteral("Film %1").arg(i)));
        QCOMPARE(used.size(), PosterLook::kPaletteSize); // titles spread over all eight colours
        // Two separate calls must agree: the tint depends on the title alone, not on any state
        // kept between calls.
        QCOMPARE(PosterLook::tint(QStringLiteral("Bozkır")), PosterLook::tint(QStringLiteral("Bozkır")));
    }

    void sortOrders_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("list") << "default"
                              << QStringList{"Zeytin Ağacı", "Ağır Roman", "Bozkır", "Çiçek Abbas"};
        // A sort mode the model does not know must behave as "default" and keep the catalogue
        // order, not fail or empty the list.
        QTest::newRow("unknown is list")
            << "xyz" << QStringList{"Zeytin Ağacı", "Ağır Roman", "Bozkır", "Çiçek Abbas"};
        // Sorted by raw code points, "Çiçek" would come after "Zeytin", since Ç lies beyond Z.
        // Here it sorts as a C, between Bozkır and Zeytin.
        QTest::newRow("az folds letters")
            << "az" << QStringList{"Ağır Roman", "Bozkır", "Çiçek Abbas", "Zeytin Ağacı"};
        // Days 9, 5 and 3, then the film without a date.
        QTest::newRow("new, undated last")
            << "new" << QStringList{"Bozkır", "Çiçek Abbas", "Zeytin Ağacı", "Ağır Roman"};
        // Ratings 8.1, 7.0 and 6.5, then the film without one.
        QTest::newRow("rating, unrated last")
            << "rating" << QStringList{"Bozkır", "Çiçek Abbas", "Zeytin Ağacı", "Ağır Roman"};
    }
    void sortOrders() {
        QFETCH(QString, mode);
        QFETCH(QStringList, expected);
        VodBrowserModel m;
        // Attached before the first snapshot, so the tester also watches the change from empty to
        // filled and fails the test if the model's signals and rows disagree.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto s = snapshot();
        s.sort = mode;
        m.setSnapshot(s);
        QCOMPARE(m.body(), BrowserBody::Browse);
        QCOMPARE(names(m), expected); // the adult category's movie stays out
        // A category keeps the same order rules; choosing A-Z applies at once with the same selection.
        m.select(QStringLiteral("1"));
        // The order first came from the snapshot's sort field; a choice made on the model replaces
        // it without a new snapshot, whichever mode the row started with.
        m.chooseSort(QStringLiteral("az"));
        // Category "1" holds films 1, 2 and 4; Bozkır belongs to "2" and drops out.
        QCOMPARE(names(m), (QStringList{"Ağır Roman", "Çiçek Abbas", "Zeytin Ağacı"}));
        QCOMPARE(m.sortTip(), QStringLiteral("Sıralama · A-Z"));
    }

    // The rows fix which state wins when several hold. A playlist without a panel comes first,
    // even with items or while loading. Items come before an error. With nothing to show, loading
    // hides an error, an expiry text replaces the error's own, and the plain empty message is left
    // for when none of these apply.
    void bodies_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("expired");
        QTest::addColumn<BrowserBody::Value>("body");
        QTest::addColumn<QString>("text");
        const QString expiry = QStringLiteral("Liste süresi doldu (5 Oca 2024).");
        QTest::newRow("m3u movies")
            << 0 << false << false << false << ""
            << ""
            << BrowserBody::Message
            << "Filmler yalnızca Xtream (kullanıcı adı + şifre) ile eklenen listelerde görünür.";
        QTest::newRow("m3u series")
            << 1 << false << true << true << ""
            << ""
            << BrowserBody::Message
            << "Diziler yalnızca Xtream (kullanıcı adı + şifre) ile eklenen listelerde görünür.";
        // Loading and an old error "x" together: the error must not show while a new attempt runs,
        // so the text is empty.
        QTest::newRow("first load") << 0 << true << true << true << "x"
                                    << ""
                                    << BrowserBody::Loading
                                    << "";
        QTest::newRow("failed") << 0 << true << true << false << "Filmler yüklenemedi"
                                << ""
                                << BrowserBody::Problem
                                << "Filmler yüklenemedi";
        // Both an error and an expiry are set; the expiry text is the one shown, as it tells the
        // user why the load failed.
        QTest::newRow("expired") << 1 << true << true << false << "Diziler yüklenemedi" << expiry << BrowserBody::Problem
                                 << expiry;
        QTest::newRow("no movies") << 0 << true << true << false << ""
                                   << ""
                                   << BrowserBody::Message
                                   << "Bu listede filmler yok.";
        QTest::newRow("no series") << 1 << true << true << false << ""
                                   << ""
                                   << BrowserBody::Message
                                   << "Bu listede diziler yok.";
        // The one row with items, a panel and an error: what was loaded earlier stays on screen.
        QTest::newRow("failed reload keeps items") << 0 << true << false << false << "Filmler yüklenemedi"
                                                   << ""
                                                   << BrowserBody::Browse
                                                   << "";
    }
    void bodies() {
        QFETCH(int, kind);
        QFETCH(bool, panel);
        QFETCH(bool, empty);
        QFETCH(bool, loading);
        QFETCH(QString, error);
        QFETCH(QString, expired);
        QFETCH(BrowserBody::Value, body);
        QFETCH(QString, text);
        VodBrowserModel m;
        m.setKind(kind);
        auto s = snapshot();
        s.panel = panel;
        // Empty libraries rather than null pointers stand for a list with nothing in it.
        if (empty) {
            s.movies = std::make_shared<MovieLibrary>();
            s.series = std::make_shared<SeriesLibrary>();
        }
        // Films and series get the same flags, so the kind alone decides which wording appears.
        s.moviesLoading = s.seriesLoading = loading;
        s.moviesError = s.seriesError = error;
        s.listExpired = !expired.isEmpty();
        s.expiredText = expired;
        m.setSnapshot(s);
        QCOMPARE(m.body(), body);
        QCOMPARE(m.bodyText(), text);
        // Rows exist only in the Browse state; for the m3u film row this means that items present
        // in the snapshot are still withheld.
        QCOMPARE(m.rowCount() > 0, body == BrowserBody::Browse);
    }

    // Shortcuts: favourites in set order, the adult rule on favourites and continue-watching,
    // one cell per series in "Devam et", the chips on offer and the selection labels.
    void shortcuts() {
        // The favourites are listed out of catalogue order, with an adult film and an unknown id
        // among them. In the progress, episodes 101 and 102 belong to series 10 and 201 to series
        // 11.
        auto s = snapshot();
        s.favoriteMovies = {QStringLiteral("m3"), QStringLiteral("m5"), QStringLiteral("m404"),
                            QStringLiteral("m1")};
        s.progress =
            progress({entry(QStringLiteral("m4"), 600, 5400, 10), entry(QStringLiteral("m5"), 600, 5400, 11),
                      entry(QStringLiteral("e101"), 300, 2400, 12, 10),
                      entry(QStringLiteral("e102"), 400, 2400, 13, 10),
                      entry(QStringLiteral("e201"), 400, 2400, 9, 11)});
        VodBrowserModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.setSnapshot(s);
        const auto chipIds = [&] {
            QStringList ids;
            for (const auto& c : m.shortcutChips())
                ids.append(c.toMap().value(QStringLiteral("id")).toString());
            return ids;
        };
        // With no shortcut selected, all three are offered. Once one is selected its own chip
        // goes, as the check after choosing "__fav" shows.
        QCOMPARE(chipIds(), (QStringList{"__cont", "__fav", "__new"}));
        m.select(QStringLiteral("__fav"));
        QCOMPARE(m.selectionLabel(), QStringLiteral("Favoriler"));
        QCOMPARE(names(m), (QStringList{"Bozkır", "Zeytin Ağacı"})); // adult m5 and the missing m404 stay out
        QVERIFY(m.data(m.index(0), VodBrowserModel::FavoriteRole).toBool());
        QCOMPARE(chipIds(), (QStringList{"__cont", "__new"}));
        m.select(QStringLiteral("__cont"));
        // m5 was watched later than m4 but is adult, so m4 is the only film left.
        QCOMPARE(names(m), (QStringList{"Çiçek Abbas"}));
        QCOMPARE(m.data(m.index(0), VodBrowserModel::ProgressRole).toDouble(), 600.0 / 5400.0);
        m.select(QStringLiteral("__new"));
        QCOMPARE(m.selectionLabel(), QStringLiteral("Son eklenenler"));
        // Newest first: days 9, 5 and 3. Ağır Roman has no date and is left out here, while the
        // "new" sort order keeps it at the end.
        QCOMPARE(names(m), (QStringList{"Bozkır", "Çiçek Abbas", "Zeytin Ağacı"}));
        m.select(QStringLiteral("1"));
        // The bar in the catalogue's "TR | Aksiyon" becomes a dot for display.
        QCOMPARE(m.selectionLabel(), QStringLiteral("TR · Aksiyon"));
        QCOMPARE(m.scrollKey(), QStringLiteral("vod-movies-1"));
        // An id with no such category, as when a remembered selection has gone from the list: a
        // general label and an empty grid instead of a failure.
        m.select(QStringLiteral("77"));
        QCOMPARE(m.selectionLabel(), QStringLiteral("Kategori"));
        QCOMPARE(m.emptyText(), QStringLiteral("Burada içerik yok."));

        m.setKind(VodBrowserModel::Series);
        m.select(QStringLiteral("__cont"));
        QCOMPARE(m.selectionLabel(), QStringLiteral("Devam et"));
        // Episode 102 has time 13 and 201 has time 9, so series 10 comes first.
        QCOMPARE(names(m), (QStringList{"Kuzey Yıldızı", "Sahil Kasabası"})); // two episodes, one cell
        // The cell takes the progress of the latest episode, 102 at 400 s, not of 101 at 300 s.
        QCOMPARE(m.data(m.index(0), VodBrowserModel::ProgressRole).toDouble(), 400.0 / 2400.0);
        QCOMPARE(m.data(m.index(0), VodBrowserModel::SubtitleRole).toString(), QStringLiteral("★ 7.5"));

        // Favourites whose items are gone: the chip is still offered, the grid says so.
        s.favoriteSeries = {QStringLiteral("s999")};
        m.setSnapshot(s);
        // The chip depends on favourites being set, not on their items being found.
        QVERIFY(chipIds().contains(QStringLiteral("__fav")));
        m.select(QStringLiteral("__fav"));
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.emptyText(), QStringLiteral("Henüz favori yok.\nAfişe sağ tıklayarak ekleyebilirsin."));
    }

    // A grid card's fields: read again when the card moves to another index and when the rows
    // change under it; a field that keeps its value does not notify.
    void cellFields() {
        VodBrowserModel m;
        auto s = snapshot();
        m.setSnapshot(s);
        QVERIFY(m.rowCount() >= 2);
        const auto role = [&](int row, int r) { return m.data(m.index(row), r); };
        VodCell cell;
        QSignalSpy titles(&cell, &VodCell::titleChanged);
        QSignalSpy favorites(&cell, &VodCell::favoriteChanged);
        // The browser is set before the index, and the cell fills its fields without being asked
        // again.
        cell.setBrowser(&m);
        cell.setIndex(1);
        QCOMPARE(cell.title(), role(1, VodBrowserModel::TitleRole).toString());
        QCOMPARE(cell.subtitle(), role(1, VodBrowserModel::SubtitleRole).toString());
        QCOMPARE(cell.itemId(), role(1, VodBrowserModel::IdRole).toString());
        QVERIFY(!cell.favorite());
        cell.setIndex(0);
        QCOMPARE(cell.title(), role(0, VodBrowserModel::TitleRole).toString());
        // Taken as a baseline after both moves, so the later check counts only title changes
        // caused by the new snapshot.
        const auto titleChanges = titles.count();

        s.favoriteMovies = {cell.itemId()};
        m.setSnapshot(s);
        QVERIFY(cell.favorite());
        // One notification for the one field that changed; bindings on the title must not run
        // again because another field did.
        QCOMPARE(favorites.count(), 1);
        QCOMPARE(titles.count(), titleChanges);

        // One past the last row, as can happen to a card when the list shrinks: the fields go
        // blank instead of keeping the old film's.
        cell.setIndex(m.rowCount());
        QCOMPARE(cell.title(), QString());
        QCOMPARE(cell.itemId(), QString());
        QVERIFY(!cell.favorite());
    }

    void search() {
        VodBrowserModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.setSnapshot(snapshot());
        QCOMPARE(m.searchHint(), QStringLiteral("5 filmde ara")); // hidden and adult items counted
        // Focus alone opens the search, before any text, and the results area shows the prompt.
        m.setSearchFocused(true);
        QVERIFY(m.searching());
        QCOMPARE(m.resultsText(), QStringLiteral("Film adı yaz.\nTürkçe karakter şart değil."));
        // Typed and erased within the debounce: the results for "ab" never show.
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        m.setSearchText(QStringLiteral("ab"));
        m.setSearchText(QString());
        // Waits past the debounce time, so a timer left over from "ab" would have fired by now. No
        // reset means the erased text never reached the rows.
        QTest::qWait(VodBrowserModel::kDebounceMs + 100);
        QCOMPARE(m.query(), QString());
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(resets.count(), 0);
        // Spaces do become the query as typed, but count as nothing to look for, so the prompt
        // stays and not the "no results" text.
        m.setSearchText(QStringLiteral("   "));
        QTRY_COMPARE(m.query(), QStringLiteral("   "));
        QCOMPARE(m.resultsText(), QStringLiteral("Film adı yaz.\nTürkçe karakter şart değil."));
        m.setSearchText(QStringLiteral("qqqq"));
        QTRY_COMPARE(m.resultsText(), QStringLiteral("\"qqqq\" için sonuç yok"));
        // Part of a category's name is enough to bring up its chip, which carries the category's
        // count.
        m.setSearchText(QStringLiteral("aksiy"));
        QTRY_COMPARE(m.categoryChips().size(), 1);
        QCOMPARE(m.categoryChips()[0].toMap()[QStringLiteral("text")].toString(),
                 QStringLiteral("TR · Aksiyon  3"));
        // Typed without Turkish letters, this must still find "Çiçek", as the prompt promises.
        m.setSearchText(QStringLiteral("cicek"));
        QTRY_COMPARE(names(m), QStringList{QStringLiteral("Çiçek Abbas")});
        // A category chip selects it and ends the search.
        m.pickCategoryChip(QStringLiteral("2"));
        QVERIFY(!m.searching());
        QCOMPARE(names(m), QStringList{QStringLiteral("Bozkır")});
    }

    // The chooser: the selected category's group at opening, badges only across groups, and a
    // search that drops the shortcuts and the heading and looks in every group.
    void librarySheet() {
        VodBrowserModel browser;
        browser.setSnapshot(snapshot());
        browser.select(QStringLiteral("2"));
        LibrarySheetModel sheet;
        QAbstractItemModelTester tester(&sheet, QAbstractItemModelTester::FailureReportingMode::QtTest);
        sheet.setGroups(browser.sheetGroups());
        sheet.setShortcuts(browser.sheetShortcuts());
        sheet.setSelectedId(browser.selectedId());
        // Called once groups, shortcuts and selection are in place: the group shown at opening
        // follows from the selected category, here "EN" from "EN | Dram".
        sheet.reset();
        // Flattens each row into one string: the badge in front when there is one, an asterisk
        // behind when selected. "EN Dram*" is thus the selected Dram with its EN badge.
        const auto rows = [&] {
            QStringList out;
            for (int r = 0; r < sheet.rowCount(); ++r) {
                const QModelIndex i = sheet.index(r);
                QString row = i.data(LibrarySheetModel::LabelRole).toString();
                if (const QString b = i.data(LibrarySheetModel::BadgeRole).toString(); !b.isEmpty())
                    row.prepend(b + u' ');
                if (i.data(LibrarySheetModel::SelectedRole).toBool()) row.append(u'*');
                out.append(row);
            }
            return out;
        };
        QCOMPARE(sheet.hint(), QStringLiteral("2 kategoride ara")); // the adult category is left out
        QCOMPARE(sheet.group(), QStringLiteral("EN"));
        QVERIFY(sheet.showGroupFilter());
        QCOMPARE(rows(), (QStringList{"Tüm filmler", "Favoriler", "Son eklenenler", "KATEGORİLER", "Dram*"}));
        // The count beside all films is 3 + 1; the adult category's film is not in it.
        QCOMPARE(sheet.index(0).data(LibrarySheetModel::CountRole).toLongLong(), 4);
        // An empty group means all groups, and the badges return because rows from different
        // groups now stand together.
        sheet.setGroup(QString());
        // Skips the three shortcuts and the heading.
        QCOMPARE(rows().mid(4), (QStringList{"TR Aksiyon", "EN Dram*"}));
        sheet.setSearchText(QStringLiteral("AKS"));
        QVERIFY(!sheet.showGroupFilter());
        QCOMPARE(rows(), QStringList{QStringLiteral("TR Aksiyon")});
        sheet.setSearchText(QStringLiteral("zzz"));
        // The message is a row of the model itself, so a view needs no separate empty state.
        QCOMPARE(rows(), QStringList{QStringLiteral("Kategori bulunamadı")});

        // One group without prefixes: no filter, no badges.
        browser.setKind(VodBrowserModel::Series);
        sheet.setGroups(browser.sheetGroups());
        sheet.setSearchText(QString());
        // Only the last row is compared after this, since the shortcuts and the selection were not
        // set again for series.
        sheet.reset();
        QVERIFY(!sheet.showGroupFilter());
        QCOMPARE(rows().last(), QStringLiteral("Yerli Diziler"));
    }

    // Detail pages over the feed: the movie's resume label and starts, favourites, and a series'
    // season chips, highlighted resume episode and the play list from a tapped episode.
    void detailPages() {
        VodFeed feed(nullptr);
        // The shared pointer refers to a local object, so it is set back to null at the end of the
        // test, before the feed goes.
        VodFeed::setShared(&feed);
        auto s = snapshot();
        s.progress = progress({entry(QStringLiteral("m1"), 1200, 5400, 10),
                               entry(QStringLiteral("e102"), 400, 2400, 12, 10),
                               entry(QStringLiteral("e101"), 2400, 2400, 11, 10)});
        feed.setSnapshot(s);
        SeriesInfo info;
        // Episode ids are season × 100 + number, so 101 to 103 and 201 to 203, matching the "e101"
        // and "e102" progress keys.
        for (int season = 1; season <= 2; ++season) {
            QList<Episode> eps;
            for (int e = 1; e <= 3; ++e)
                eps.append(Episode{QString::number(season * 100 + e), season, e, QStringLiteral("Bölüm"),
                                   QStringLiteral("mkv"), std::nullopt, 2400, std::nullopt});
            info.episodes.append({season, eps});
        }
        // Given to the feed before the page asks, so the page for series 10 has its episodes
        // although the feed was built with nullptr.
        feed.rememberSeriesInfo(10, info);

        VodDetailViewModel movie;
        movie.setFeed(&feed);
        movie.setItemId(QStringLiteral("m1"));
        QTRY_VERIFY(!movie.loading());
        QCOMPARE(movie.title(), QStringLiteral("Zeytin Ağacı"));
        QCOMPARE(movie.facts(), (QStringList{"Film", "2019", "★ 6.5"}));
        // 5400 − 1200 leaves 4200 s, which is 70 minutes.
        QCOMPARE(movie.playLabel(), QStringLiteral("Devam et · 1 sa 10 dk kaldı"));
        QVERIFY(movie.resumable());
        movie.play();
        // Starting playback leaves a pair in the feed: the play list and the position in seconds
        // to start from.
        auto pending = feed.takePending();
        QCOMPARE(pending.first.size(), 1);
        QCOMPARE(pending.first[0].key, QStringLiteral("m1"));
        QCOMPARE(pending.second.count(), 1200);
        movie.playFromStart();
        QCOMPARE(feed.takePending().second.count(), 0);
        QVERIFY(!movie.favorite());
        movie.toggleFavorite();
        QVERIFY(movie.favorite());

        VodDetailViewModel series;
        series.setFeed(&feed);
        // The page is told that it shows a series before it gets the id.
        series.setSeries(true);
        series.setItemId(QStringLiteral("s10"));
        QTRY_VERIFY(!series.loading());
        // Episode 102 is the latest watched and is unfinished, so it is the one to resume, and its
        // season is the one opened.
        QCOMPARE(series.playLabel(), QStringLiteral("S01B02 devam et"));
        QCOMPARE(series.seasons().size(), 2);
        QCOMPARE(series.season(), 1);
        const QVariantList eps = series.episodes();
        QCOMPARE(eps.size(), 3);
        // Episode 101 stands at 2400 of 2400 s and so counts as watched.
        QVERIFY(eps[0].toMap()[QStringLiteral("watched")].toBool());
        QCOMPARE(eps[0].toMap()[QStringLiteral("line")].toString(),
                 QStringLiteral("Bölüm 1 · 40 dk · İzlendi"));
        QVERIFY(eps[1].toMap()[QStringLiteral("highlighted")].toBool());
        QCOMPARE(eps[1].toMap()[QStringLiteral("fraction")].toDouble(), 400.0 / 2400.0);
        series.selectSeason(2);
        QCOMPARE(series.episodes()[0].toMap()[QStringLiteral("code")].toString(), QStringLiteral("S02B01"));
        // Takes the bare episode id, while the list's keys carry the "e". The list runs from the
        // tapped episode to the end of the season: 202 and 203.
        series.playEpisode(QStringLiteral("202"));
        pending = feed.takePending();
        QCOMPARE(pending.first.size(), 2);
        QCOMPARE(pending.first[0].key, QStringLiteral("e202"));
        QCOMPARE(pending.second.count(), 0);
        // The main button still resumes episode 102 at 400 s, although season 2 is selected and
        // 202 was just played.
        series.play();
        QCOMPARE(feed.takePending().second.count(), 400);

        // One season: no chips. A series the panel cannot describe: the problem text, no play.
        SeriesInfo one;
        one.episodes.append(info.episodes[0]);
        feed.rememberSeriesInfo(11, one);
        VodDetailViewModel single;
        single.setFeed(&feed);
        single.setSeries(true);
        single.setItemId(QStringLiteral("s11"));
        QTRY_VERIFY(!single.loading());
        QVERIFY(single.seasons().isEmpty());
        // No progress exists for series 11, so the label offers its first episode to watch rather
        // than to resume.
        QCOMPARE(single.playLabel(), QStringLiteral("S01B01 izle"));
        auto bare = snapshot();
        bare.series = std::make_shared<SeriesLibrary>(std::make_shared<Catalog<Series>>(Catalog<Series>{
            {},
            {std::make_shared<Series>(12, QStringLiteral("Bilinmez"), std::nullopt, std::nullopt,
                                      std::nullopt, std::nullopt, std::nullopt, QStringLiteral("5"))}}));
        // Series 12 is in the catalogue, but no episode information was remembered for it, so its
        // page ends in the failure state.
        feed.setSnapshot(bare);
        VodDetailViewModel failed;
        failed.setFeed(&feed);
        failed.setSeries(true);
        failed.setItemId(QStringLiteral("s12"));
        QTRY_VERIFY(!failed.loading());
        // Only the opening is compared; the reason after it is left free.
        QVERIFY(failed.problem().startsWith(QStringLiteral("Bölümler yüklenemedi. ")));
        QVERIFY(!failed.playEnabled());
        QCOMPARE(failed.playLabel(), QStringLiteral("İzle"));
        VodFeed::setShared(nullptr);
    }

    // The "Devam et" cards keep the adult rule; an item gone from the catalogue keeps its card,
    // which then opens nothing but can still be removed.
    void continueCards() {
        VodFeed feed(nullptr);
        VodFeed::setShared(&feed);
        auto s = snapshot();
        // Time 14 makes this the newest entry, hence the first card.
        auto ep = entry(QStringLiteral("e102"), 400, 2400, 14, 10);
        ep.subtitle = QStringLiteral("S01B02 · Dönüş");
        s.progress =
            progress({entry(QStringLiteral("m4"), 600, 5400, 10), entry(QStringLiteral("m5"), 600, 5400, 11),
                      entry(QStringLiteral("m404"), 60, 600, 12), ep});
        feed.setSnapshot(s);
        ContinueRowModel row(&feed);
        QAbstractItemModelTester tester(&row, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto lines = [&] {
            QStringList out;
            for (int r = 0; r < row.rowCount(); ++r)
                out.append(row.index(r).data(ContinueRowModel::LineRole).toString() + u'|' +
                           row.index(r).data(ContinueRowModel::RemainingRole).toString());
            return out;
        };
        // Newest first by times 14, 12 and 10, with adult m5 at 11 left out. What remains is
        // rounded down to whole minutes: 2400 − 400 = 2000 s is 33 min, 540 s is 9 min, 4800 s is
        // 1 h 20 min.
        QCOMPARE(lines(),
                 (QStringList{"S01B02 · Dönüş|33 dk kaldı", "m404|9 dk kaldı", "m4|1 sa 20 dk kaldı"}));
        QCOMPARE(row.menuSubtitle(0), QStringLiteral("S01B02 · Dönüş"));
        // An entry without a subtitle of its own shows the remaining time instead.
        QCOMPARE(row.menuSubtitle(2), QStringLiteral("1 sa 20 dk kaldı"));
        QSignalSpy movies(&row, &ContinueRowModel::openMovie);
        QSignalSpy series(&row, &ContinueRowModel::openSeries);
        row.open(1);
        QCOMPARE(movies.count(), 0);
        row.open(0);
        // An episode's card opens its series, so the signal carries "s10" and not the episode's
        // key.
        QCOMPARE(series.at(0).at(0).toString(), QStringLiteral("s10"));
        QCOMPARE(row.dismiss(1), QStringLiteral("\"Devam et\"ten kaldırıldı"));
        // The card may go on a later turn of the event loop, so the count is polled rather than
        // read at once.
        QTRY_COMPARE(row.rowCount(), 2);
        s.adult = true;
        feed.setSnapshot(s);
        // The episode, m4 and now m5. The dismissed m404 would make it four, so this also shows
        // that it stays removed under a new snapshot.
        QCOMPARE(row.rowCount(), 3); // the adult movie's card with adult content on
        VodFeed::setShared(nullptr);
    }
};

// Runs on a QCoreApplication, without a display: the tests use models and view models but open no
// window.
QTEST_GUILESS_MAIN(TestVodBrowser)
#include "tst_vodbrowser.moc"
