// SPDX-License-Identifier: GPL-3.0-or-later
#include "categorylistmodel.h"
#include "categoryswitchmodel.h"
#include "channellistmodel.h"
#include "statefixture.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace velmor;
using namespace velmor::test;

namespace {

using Fixture = IndexFixture;

// Reads one role from top to bottom as text, so a whole column can be compared in one check.
// QVariant's toString turns a bool into "true" or "false" and a number into its digits, which is
// why expected lists for those roles are strings too.
QStringList column(const QAbstractItemModel& m, int role) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r, 0), role).toString();
    return out;
}

// What the views saw: structural changes by kind.
struct Changes {
    // Each spy counts from construction or from the last clear(), so a test creates this after the
    // set-up whose signals should not count. The model must already exist, since the spies connect
    // to it at once.
    QSignalSpy resets, removed, inserted, data;
    explicit Changes(QAbstractItemModel* m)
        : resets(m, &QAbstractItemModel::modelReset)
        , removed(m, &QAbstractItemModel::rowsRemoved)
        , inserted(m, &QAbstractItemModel::rowsInserted)
        , data(m, &QAbstractItemModel::dataChanged) {}
    // Starts a new counting phase on the same model. Tests that skip it compare running totals, so
    // a later expected count includes the earlier signals.
    void clear() {
        resets.clear();
        removed.clear();
        inserted.clear();
        data.clear();
    }
};

// Gives one key per letter, so equal letters give equal keys and a repeated letter stands for a
// repeated row. For example 'a' is 97 and becomes 97 << 4 = 1552, while 'b' becomes 1568.
std::vector<quintptr> keysOf(const QString& letters) {
    std::vector<quintptr> out;
    for (const QChar c : letters)
        out.push_back(quintptr(c.unicode()) << 4); // aligned like record addresses
    return out;
}

} // namespace

// Qt Test runs each private slot as its own test, apart from rowDiff_data, which feeds rowDiff.
// The tests build their fixtures and models locally, so none depends on what another left behind.
// Because Q_OBJECT is used inside a .cpp file, the generated .moc must be included at the end.
class TestStateModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before rowDiff, which is then called once for every row added here. The column names
    // must match the QFETCH names there.
    void rowDiff_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Ends are inclusive. Removed runs are listed from the back, so taking one out does not
        // shift the indexes of those still to come. Inserted runs go from the front, so each index
        // is already right in the final list. In "mixed", abcdef loses 3-4 and 0-0 and becomes
        // bcf, then x goes in at 0 and yz at 3-4, which gives xbcyzf.
        QTest::addColumn<QString>("plan"); // removed runs (old indexes), then inserted runs (new indexes)
        static const struct {
            // The word "reset" in the plan field is a marker for "no plan expected". It is used
            // where kept rows change their order, which removals and insertions of runs do not
            // express, and for repeats mixed with other changes.
            const char *tag, *from, *to, *plan;
        } rows[] = {
            {"same", "abcd", "abcd", "|"},
            {"both empty", "", "", "|"},
            {"all new", "", "abc", "|0-2"},
            {"all gone", "abc", "", "0-2|"},
            {"middle run gone", "abcdef", "abef", "2-3|"},
            {"runs gone", "abcdefg", "bdg", "4-5,2-2,0-0|"},
            {"inserted at both ends", "bc", "abcd", "|0-0,3-3"},
            {"mixed", "abcdef", "xbcyzf", "3-4,0-0|0-0,3-4"},
            {"swapped", "abc", "acb", "reset"},
            {"reversed", "abcd", "dcba", "reset"},
            {"a repeat put in", "ab", "aab", "|1-1"},
            {"a repeat taken out", "aab", "ab", "1-1|"},
            {"repeat and new order", "abc", "cbb", "reset"},
            {"repeat among changes", "abc", "abbd", "reset"},
        };
        for (const auto& r : rows)
            QTest::newRow(r.tag) << QString::fromLatin1(r.from) << QString::fromLatin1(r.to)
                                 << QString::fromLatin1(r.plan);
    }
    // Checks two things for a pair of lists: that the plan is exactly the expected one, and that
    // replaying it on the old list really produces the new one.
    void rowDiff() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, plan);
        const std::optional<RowDiff> diff = RowDiff::plan(keysOf(from), keysOf(to));
        if (plan == QLatin1String("reset")) {
            // An empty optional is how RowDiff::plan says that the lists cannot be turned into
            // each other by runs. There is nothing to replay then, so the test stops here.
            QVERIFY(!diff);
            return;
        }
        // QVERIFY leaves the function on failure, so the dereferences below only happen when a
        // plan exists.
        QVERIFY(diff);
        QStringList removed, inserted;
        for (const auto& [a, b] : diff->removed)
            removed << QStringLiteral("%1-%2").arg(a).arg(b);
        for (const auto& [a, b] : diff->inserted)
            inserted << QStringLiteral("%1-%2").arg(a).arg(b);
        // An empty side joins to an empty string, so a pair of equal lists gives just "|".
        QCOMPARE(removed.join(QLatin1Char(',')) + QLatin1Char('|') + inserted.join(QLatin1Char(',')), plan);
        // applying the plan gives the new list
        QString rows = from;
        // The runs must be applied in the order given. Both ends belong to the run, hence the + 1:
        // for 4-5 two letters go.
        for (const auto& [a, b] : diff->removed)
            rows.remove(a, b - a + 1);
        // The index is a position in the new list, so the same number serves as the place to
        // insert and as the place in "to" to copy from. This works only after all removals and
        // with the earlier insertions done.
        for (const auto& [a, b] : diff->inserted)
            rows.insert(a, to.mid(a, b - a + 1));
        QCOMPARE(rows, to);
    }

    // Checks what each role returns, using three channels chosen for their differences: one with
    // full details, one in an adult category, and one whose category id "99" is not in the
    // catalog.
    void channelRows() {
        auto c = std::make_shared<ChannelCatalog>();
        c->categories = {cat("1", "TR | Ulusal"), cat("2", "XXX Gece")};
        c->items = {std::make_shared<const Channel>(QStringLiteral("x1"), 7, QStringLiteral("TR: TRT 1 HD"),
                                                    QStringLiteral("http://logo.example/1.png"),
                                                    QStringLiteral("1"), QStringLiteral("http://s.example/1"),
                                                    1, QDateTime::fromSecsSinceEpoch(100, Qt::UTC)),
                    chan("x2", 8, "Kanal 2", "2"), chan("x3", 9, "Kayıp", "99")};
        Fixture f(c);
        // Needed for x2 to have a row, because channels of adult categories are left out of the
        // list while adult content is off. The count of 3 below depends on it.
        f.index.setShowAdult(true);
        // Done before the model exists, so the favourite flag must come from the index's state and
        // not from a change signal.
        f.index.toggleFavorite(*f.ch("x3"));
        ChannelListModel m(&f.index);
        // The tester checks the model's consistency now and again on its change signals, and
        // reports a violation as a test failure. It is declared after the model so that it is
        // destroyed first.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(m.count(), 3);
        const auto role = [&](int row, ChannelListModel::Role r) { return m.data(m.index(row), r); };
        QCOMPARE(role(0, ChannelListModel::IdRole).toString(), QStringLiteral("x1"));
        // The raw name is "TR: TRT 1 HD". The country prefix is cut off, the quality mark moves to
        // its own role, and what remains is shown as "Trt 1".
        QCOMPARE(role(0, ChannelListModel::DisplayNameRole).toString(), QStringLiteral("Trt 1"));
        QCOMPARE(role(0, ChannelListModel::QualityRole).toString(), QStringLiteral("HD"));
        QCOMPARE(role(0, ChannelListModel::NumberRole).toLongLong(), 7);
        QCOMPARE(role(0, ChannelListModel::LogoRole).toString(), QStringLiteral("http://logo.example/1.png"));
        // The category is stored as "TR | Ulusal", and only the part after the prefix is shown.
        QCOMPARE(role(0, ChannelListModel::CategoryNameRole).toString(), QStringLiteral("Ulusal"));
        QCOMPARE(role(0, ChannelListModel::PrefixRole).toString(), QStringLiteral("TR"));
        QCOMPARE(role(0, ChannelListModel::NewRole).toBool(), true);
        QCOMPARE(role(0, ChannelListModel::AdultRole).toBool(), false);
        QCOMPARE(role(0, ChannelListModel::FavoriteRole).toBool(), false);
        QCOMPARE(role(1, ChannelListModel::AdultRole).toBool(), true);
        QCOMPARE(role(1, ChannelListModel::LogoRole).toString(), QString());
        QCOMPARE(role(1, ChannelListModel::NewRole).toBool(), false);
        QCOMPARE(role(2, ChannelListModel::FavoriteRole).toBool(), true);
        QCOMPARE(role(2, ChannelListModel::CategoryNameRole).toString(), QString()); // unknown category
        // QML delegates find roles by these names, so a changed name breaks them without a compile
        // error.
        QCOMPARE(m.roleNames().value(ChannelListModel::NewRole), QByteArray("isNew"));
        QCOMPARE(m.rowOf(QStringLiteral("x3")), 2);
        // The last row is 2, so this asks past the end and must get an empty id.
        QCOMPARE(m.idAt(5), QString());
    }

    // Checks which index changes reach the views as small edits and which as a reset. Views can
    // keep their scroll position and current row through edits, but a reset discards that state.
    void channelsFollowTheIndexInPlace() {
        Fixture f;
        ChannelListModel m(&f.index);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Changes seen(&m);
        // Both categories are hidden in one call. Channels that stay visible lie between theirs,
        // so the model must report two separate removals.
        f.index.setCategoriesHidden({f.category("1"), f.category("5")}, true);
        QCOMPARE(column(m, ChannelListModel::IdRole), ids(f.index.visibleChannels()));
        QCOMPARE(seen.resets.count(), 0);
        QCOMPARE(seen.removed.count(), 2); // two runs
        f.index.setCategoriesHidden({f.category("1"), f.category("5")}, false);
        // x7 is missing because its category is adult and adult content is off in this fixture.
        QCOMPARE(column(m, ChannelListModel::IdRole), split("x1,x2,x3,x4,x5,x6,x8,x9"));
        QCOMPARE(seen.resets.count(), 0);
        QCOMPARE(seen.inserted.count(), 2);

        seen.clear();
        f.index.toggleFavorite(*f.ch("x4"));
        // A favourite changes what a row shows, not which rows exist, so no structural signal may
        // appear.
        QCOMPARE(seen.resets.count() + seen.removed.count() + seen.inserted.count(), 0);
        QCOMPARE(seen.data.count(), 1);
        // Argument 2 of dataChanged is the list of changed roles, after the two corner indexes.
        QVERIFY(seen.data.first().at(2).value<QList<int>>().contains(ChannelListModel::FavoriteRole));
        QVERIFY(m.data(m.index(m.rowOf(QStringLiteral("x4"))), ChannelListModel::FavoriteRole).toBool());

        seen.clear();
        f.index.selectCategory(QStringLiteral("2")); // another selection: one reset
        QCOMPARE(seen.resets.count(), 1);
        QCOMPARE(column(m, ChannelListModel::IdRole), split("x4,x5"));
        // The new order is read only after wait() has finished with the result of setLiveSort. The
        // reset count of 2 includes the one from the selection above.
        wait(f.index.setLiveSort(QStringLiteral("az"))); // another order: one reset
        QCOMPARE(seen.resets.count(), 2);
        QCOMPARE(column(m, ChannelListModel::IdRole), split("x5,x4"));
        f.index.setCatalog(nullptr); // a load starts
        QCOMPARE(seen.resets.count(), 3);
        QCOMPARE(m.count(), 0);
    }

    // Checks the in-place updates with many scattered runs, and then with removals and insertions
    // in the same update.
    void manyRunsAndMixedChanges() {
        // three categories taking turns: hiding one takes out every third row
        auto c = std::make_shared<ChannelCatalog>();
        c->categories = {cat("0", "A"), cat("1", "B"), cat("2", "C")};
        // Channel i belongs to category i % 3, so category 1 owns rows 1, 4, 7 and so on, 100 in
        // all, with no two adjacent. The QByteArray temporaries live until the end of the
        // statement, so their constData() pointers stay valid during the chan call.
        for (int i = 0; i < 300; ++i)
            c->items.append(chan(QByteArray("x" + QByteArray::number(i)).constData(), i, "Kanal",
                                 QByteArray::number(i % 3).constData()));
        Fixture f(c);
        ChannelListModel m(&f.index);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Changes seen(&m);
        f.index.setCategoriesHidden(QStringList{QStringLiteral("1")}, true);
        // Each hidden row is a run of its own, so 100 removals are reported, and still no reset.
        QCOMPARE(seen.removed.count(), 100);
        QCOMPARE(m.count(), 200);
        QCOMPARE(column(m, ChannelListModel::IdRole), ids(f.index.visibleChannels()));
        f.index.setCategoriesHidden(QStringList{QStringLiteral("1")}, false);
        f.index.setCategoriesHidden(QStringList{QStringLiteral("0"), QStringLiteral("2")}, true);
        // All 100 insertions come from showing category 1 again. Hiding 0 and 2 afterwards only
        // removes rows.
        QCOMPARE(seen.inserted.count(), 100);
        QCOMPARE(column(m, ChannelListModel::IdRole), ids(f.index.visibleChannels()));
        QCOMPARE(m.count(), 100);
        QCOMPARE(seen.resets.count(), 0);

        // another playlist's favourites: some rows go, others come, in one update
        f.store->setList(QStringLiteral("pl.2.fav"), split("x5,x7,x9,x11"));
        // The index now gets a second model with its own fixed selection, so two lists follow the
        // same index at once.
        ChannelListModel favorites(&f.index);
        favorites.setSelectionId(QStringLiteral("__fav"));
        QAbstractItemModelTester tester2(&favorites, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const char* id : {"x1", "x5", "x9", "x3"})
            f.index.toggleFavorite(*f.ch(id));
        // Created after the toggles, so the rows they added are not counted.
        Changes favSeen(&favorites);
        // The list must be in the store before this call. x5 and x9 are favourites in both
        // playlists and stay, x1 and x3 go, and x7 and x11 come.
        f.index.setLibraryPrefs(LibraryPrefs(f.store, 2));
        QCOMPARE(column(favorites, ChannelListModel::IdRole), split("x5,x7,x9,x11"));
        QCOMPARE(favSeen.resets.count(), 0);
        // The number of runs is left open here. What matters is that both kinds of change occur
        // without a reset.
        QVERIFY(favSeen.removed.count() > 0 && favSeen.inserted.count() > 0);
    }

    // Covers the two ways a list can differ from the index's current selection: a fixed selection
    // id and a search query.
    void fixedSelectionAndSearch() {
        Fixture f;
        ChannelListModel favorites(&f.index);
        favorites.setSelectionId(QStringLiteral("__fav"));
        QAbstractItemModelTester tester(&favorites, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Changes seen(&favorites);
        f.index.toggleFavorite(*f.ch("x2"));
        f.index.toggleFavorite(*f.ch("x6"));
        // Toggling x2 a second time takes it out again, which explains two insertions and one
        // removal with only x6 left.
        f.index.toggleFavorite(*f.ch("x2"));
        QCOMPARE(column(favorites, ChannelListModel::IdRole), split("x6"));
        QCOMPARE(seen.inserted.count(), 2);
        QCOMPARE(seen.removed.count(), 1);
        f.index.selectCategory(QStringLiteral("3")); // the index's selection does not move this list
        QCOMPARE(seen.resets.count(), 0);

        ChannelListModel found(&f.index);
        QAbstractItemModelTester tester2(&found, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy counts(&found, &ChannelListModel::countChanged);
        found.setQuery(QStringLiteral("spor"));
        QCOMPARE(column(found, ChannelListModel::IdRole), ids(f.index.search(QStringLiteral("spor"))));
        QCOMPARE(found.count(), 2);
        // Replacing the full list by the two hits must announce the new count once, not once per
        // step.
        QCOMPARE(counts.count(), 1);
        // Both hits are in category 2, so hiding it empties the results: a search keeps following
        // the index after it was made.
        f.index.setCategoryHidden(*f.category("2"), true);
        QCOMPARE(found.count(), 0);
        // An empty query ends the search and brings back the list of the index's current
        // selection.
        found.setQuery(QString());
        QCOMPARE(column(found, ChannelListModel::IdRole), ids(f.index.visibleChannels()));
    }

    // Checks the rows of the category list: four fixed entries, then recently opened categories,
    // then the full list, and how group and search narrow them.
    void categoryRows() {
        Fixture f;
        // Opening category 5 puts it among the recent ones. Going back to "__all" then makes the
        // first row the selected one.
        f.index.selectCategory(QStringLiteral("5"));
        f.index.selectCategory(QStringLiteral("__all"));
        CategoryListModel m(&f.index);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // 5 appears twice, once as a recent entry and once in its normal place, so an id is not
        // unique in this model. The adult category 4 is missing while adult content is off.
        QCOMPARE(column(m, CategoryListModel::IdRole), split("__all,__fav,__recent,__new,5,1,2,3,5"));
        QCOMPARE(column(m, CategoryListModel::NameRole).mid(0, 4),
                 (QStringList{"Tüm kanallar", "Favoriler", "Son izlenenler", "Yeni eklenenler"}));
        QCOMPARE(column(m, CategoryListModel::CountRole).mid(0, 4), split("9,0,0,5"));
        QCOMPARE(column(m, CategoryListModel::SectionLabelRole),
                 (QStringList{"", "", "", "", "Son açılanlar", "Tüm kategoriler", "Tüm kategoriler",
                              "Tüm kategoriler", "Tüm kategoriler"}));
        // The badge is the country prefix of the category. Category 5 has none, so both of its
        // rows stay blank.
        QCOMPARE(column(m, CategoryListModel::BadgeRole),
                 (QStringList{"", "", "", "", "", "TR", "TR", "DE", ""}));
        QCOMPARE(column(m, CategoryListModel::SelectedRole).mid(0, 2), split("true,false"));
        // Categories without a prefix are gathered in the last group, "Diğer".
        QCOMPARE(m.groups(), (QStringList{"TR", "DE", "Diğer"}));
        QCOMPARE(m.groupCount(QStringLiteral("TR")), 2);
        QVERIFY(!m.noCategories());

        m.setGroup(QStringLiteral("TR")); // one group: no recent section, no badges
        QCOMPARE(column(m, CategoryListModel::IdRole), split("__all,__fav,__recent,__new,1,2"));
        QCOMPARE(column(m, CategoryListModel::SectionLabelRole).last(), QStringLiteral("TR kategorileri"));
        QCOMPARE(column(m, CategoryListModel::BadgeRole).last(), QString());
        // one group left: no badges on the category rows, but the recent rows keep theirs
        f.index.selectCategory(QStringLiteral("1"));
        f.index.selectCategory(QStringLiteral("__all"));
        // Only the TR group remains after this. Category 5 also drops out of the recent rows,
        // which leaves 1 there.
        f.index.setCategoriesHidden(QStringList{QStringLiteral("3"), QStringLiteral("5")}, true);
        m.setGroup(QString());
        QCOMPARE(column(m, CategoryListModel::IdRole), split("__all,__fav,__recent,__new,1,1,2"));
        QCOMPARE(column(m, CategoryListModel::BadgeRole).mid(4), (QStringList{"TR", "", ""}));
        f.index.setCategoriesHidden(QStringList{QStringLiteral("3"), QStringLiteral("5")}, false);
        m.setGroup(QStringLiteral("TR"));
        m.setGroup(QStringLiteral("FR")); // a group that is not there
        QVERIFY(m.noCategories());
        m.setGroup(QString());

        // The match ignores case and accents, so "SPÖR" finds both "Spor" and "Sport". The fixed
        // and recent rows are left out during a search.
        m.setQuery(QStringLiteral("SPÖR")); // searching: only the matching categories
        QCOMPARE(column(m, CategoryListModel::IdRole), split("2,3")); // inside words too
        m.setQuery(QStringLiteral("yok böyle"));
        QVERIFY(m.noCategories());
        QCOMPARE(m.count(), 0);
        m.setQuery(QString());

        f.index.selectCategory(QStringLiteral("3"));
        QCOMPARE(m.groupOfSelection(), QStringLiteral("DE"));
        // The list ends with 1, 2, 3, 5, so category 3 is second from the end. Counting from the
        // end keeps the check independent of the number of recent rows above.
        QCOMPARE(m.data(m.index(m.count() - 2), CategoryListModel::SelectedRole).toBool(), true);
    }

    // Follows one model through hiding, expanding, favourites and the adult setting, all of which
    // must arrive without a reset. Only a new catalog may cause one.
    void categoriesFollowTheIndexInPlace() {
        Fixture f;
        CategoryListModel m(&f.index);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Changes seen(&m);
        QSignalSpy groups(&m, &CategoryListModel::groupsChanged);
        f.index.setCategoryHidden(*f.category("3"), true);
        QCOMPARE(column(m, CategoryListModel::IdRole), split("__all,__fav,__recent,__new,1,2,5"));
        QCOMPARE(m.hiddenCount(), 1);
        QCOMPARE(groups.count(), 1); // DE is gone
        // Hidden categories then form a section of their own at the very end, with their number in
        // its label.
        m.setHiddenExpanded(true);
        QCOMPARE(column(m, CategoryListModel::IdRole).last(), QStringLiteral("3"));
        QCOMPARE(column(m, CategoryListModel::SectionLabelRole).last(),
                 QStringLiteral("Gizli kategoriler (1)"));
        QCOMPARE(m.data(m.index(m.count() - 1), CategoryListModel::HiddenRole).toBool(), true);
        f.index.toggleFavorite(*f.ch("x1"));
        f.index.toggleFavorite(*f.ch("x7")); // adult, not shown: not counted
        // Row 1 is "__fav". x7 is a favourite too, but is counted only once adult content is
        // shown, when the number becomes 2 below.
        QCOMPARE(m.data(m.index(1), CategoryListModel::CountRole).toInt(), 1);
        f.index.setShowAdult(true);
        // Category 4 takes its normal place before 5, while the hidden category 3 stays behind
        // them in its own section.
        QCOMPARE(column(m, CategoryListModel::IdRole), split("__all,__fav,__recent,__new,1,2,4,5,3"));
        QCOMPARE(m.data(m.index(1), CategoryListModel::CountRole).toInt(), 2);
        QCOMPARE(seen.resets.count(), 0);
        QVERIFY(seen.removed.count() >= 1);
        // At least two insertions are due: the hidden section when expanded and category 4 when
        // adult content is shown.
        QVERIFY(seen.inserted.count() >= 2);
        f.index.setCatalog(sampleCatalog()); // a new catalog: new rows
        QCOMPARE(seen.resets.count(), 1);
    }

    // Checks the list of on/off switches: group headings with their categories, the texts around
    // them, and the actions on one row, one group or all listed rows.
    void switchRows() {
        Fixture f;
        f.index.setCategoryHidden(*f.category("5"), true);
        CategorySwitchModel m(&f.index);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // adult categories are left out while adult content is off; hidden ones are listed
        QCOMPARE(column(m, CategorySwitchModel::NameRole),
                 (QStringList{"TR", "Ulusal", "Spor", "DE", "Sport", "Diğer", "Haberler"}));
        QCOMPARE(column(m, CategorySwitchModel::HeadingRole),
                 split("true,false,false,true,false,true,false"));
        // A heading counts the categories below it, while a category row counts its channels.
        QCOMPARE(column(m, CategorySwitchModel::CountTextRole),
                 (QStringList{"2 kategori", "3 kanal", "2 kanal", "1 kategori", "1 kanal", "1 kategori",
                              "1 kanal"}));
        QCOMPARE(column(m, CategorySwitchModel::HiddenRole).last(), QStringLiteral("true"));
        // Headings are not counted: seven rows, three of them headings, leave 4 categories.
        QCOMPARE(m.searchHint(), QStringLiteral("4 kategoride ara"));
        QCOMPARE(m.summary(), QStringLiteral("1 kategori kapalı"));
        QVERIFY(!m.adultNote().isEmpty());
        QCOMPARE(m.data(m.index(0), CategorySwitchModel::CloseGroupLabelRole).toString(),
                 QStringLiteral("TR grubunu kapat"));

        Changes seen(&m);
        m.setGroupHidden(QStringLiteral("TR"), true);
        // The ids are kept in the order they were hidden, so the TR categories follow the 5 that
        // was hidden at the start.
        QCOMPARE(f.index.hiddenCategoryIds(), split("5,1,2"));
        QCOMPARE(m.summary(), QStringLiteral("3 kategori kapalı"));
        QCOMPARE(m.data(m.index(0), CategorySwitchModel::AnyHiddenRole).toBool(), true);
        // A heading sums up its group: with all of TR hidden, nothing in it is shown. The DE
        // heading in row 3 must be unaffected.
        QCOMPARE(m.data(m.index(0), CategorySwitchModel::AnyShownRole).toBool(), false);
        QCOMPARE(m.data(m.index(3), CategorySwitchModel::AnyShownRole).toBool(), true);
        // Hidden categories stay listed here so they can be switched on again, so a switch must
        // change data only, never the rows.
        QCOMPARE(seen.resets.count() + seen.removed.count() + seen.inserted.count(), 0);
        m.setHiddenAt(1, false); // Ulusal back on
        QCOMPARE(f.index.hiddenCategoryIds(), split("5,2"));
        m.setHiddenAt(0, true); // a heading has no switch
        QCOMPARE(f.index.hiddenCategoryIds(), split("5,2"));

        // the search narrows the rows and the bulk actions, not the summary
        m.setQuery(QStringLiteral("spor"));
        QCOMPARE(column(m, CategorySwitchModel::NameRole), (QStringList{"TR", "Spor", "DE", "Sport"}));
        m.setShownHidden(true);
        // Only the matching categories 2 and 3 are affected. 2 was hidden already and is not added
        // a second time.
        QCOMPARE(f.index.hiddenCategoryIds(), split("5,2,3"));
        QCOMPARE(m.summary(), QStringLiteral("3 kategori kapalı"));
        QCOMPARE(m.searchHint(), QStringLiteral("4 kategoride ara"));
        m.setQuery(QStringLiteral("ulus")); // one group: no heading
        QCOMPARE(column(m, CategorySwitchModel::NameRole), QStringList{"Ulusal"});
        m.setQuery(QStringLiteral("yok"));
        QVERIFY(m.noCategories());
        m.setQuery(QString());
        // With the query cleared, this reaches every listed category, including 5 from the start
        // of the test, so nothing stays hidden.
        m.setShownHidden(false);
        QCOMPARE(m.summary(), QStringLiteral("Tüm kategoriler açık"));

        f.index.setShowAdult(true);
        QVERIFY(m.adultNote().isEmpty());
        // Headings have an empty id. Category 4 has no prefix and therefore joins 5 in the last
        // group.
        QCOMPARE(column(m, CategorySwitchModel::IdRole), (QStringList{"", "1", "2", "", "3", "", "4", "5"}));
        QCOMPARE(m.searchHint(), QStringLiteral("5 kategoride ara"));
    }

    // Drives the switch model through plain callbacks without a CatalogIndex behind it.
    void switchRowsFromAnotherSource() {
        // the shape the movie and series libraries use: their own hidden set and unit noun
        const CatalogIndex::Categories cats = {cat("1", "Aksiyon", 40), cat("2", "Komedi", 12)};
        QSet<QString> hidden;
        QList<QStringList> calls;
        // The setHidden callback needs the model, but the model is built from the source that
        // holds the callback. The pointer closes this circle and must be set before the first
        // switch. The captured locals are declared before the model, so they outlive it.
        CategorySwitchModel* model = nullptr;
        CategorySwitchModel::Source source;
        source.categories = [&] { return cats; };
        source.isHidden = [&](const QString& id) { return hidden.contains(id); };
        source.setHidden = [&](const QStringList& ids, bool h) {
            calls.append(ids);
            // insert() and remove() return different types, so both are cast to void to fit in one
            // conditional expression.
            for (const QString& id : ids)
                h ? void(hidden.insert(id)) : void(hidden.remove(id));
            // The set belongs to the test, so the model learns of a change only through this call.
            // It comes after the loop, so the model sees the finished set.
            model->refresh();
        };
        source.adultShown = [] { return true; };
        CategorySwitchModel m(source, QStringLiteral("film"));
        model = &m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The unit noun given to the constructor replaces "kanal". Neither name has a prefix, so
        // there is a single group and no heading row.
        QCOMPARE(column(m, CategorySwitchModel::CountTextRole), (QStringList{"40 film", "12 film"}));
        m.setShownHidden(true);
        QCOMPARE(calls, (QList<QStringList>{split("1,2")})); // one call for the whole list
        QCOMPARE(m.summary(), QStringLiteral("2 kategori kapalı"));
        QCOMPARE(column(m, CategorySwitchModel::HiddenRole), split("true,true"));
        QVERIFY(m.adultNote().isEmpty());
    }
};

// These models need no window or display, so a QCoreApplication is enough and the test can run on
// a machine without a screen.
QTEST_GUILESS_MAIN(TestStateModels)
#include "tst_statemodels.moc"
