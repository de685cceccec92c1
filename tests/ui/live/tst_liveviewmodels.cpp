// SPDX-License-Identifier: GPL-3.0-or-later
// What the live tab decides: arrangement by width, the settled search, its labels, the list
// header, shortcuts, what a tap does, the resumption of the last channel (and the parental lock
// on it), tile texts, the guide's current and next programme at the edges, and the PIN flows.
#include "channellook.h"
#include "guidepanelviewmodel.h"
#include "liveplayerviewmodel.h"
#include "liveviewmodel.h"
#include "parentallock.h"
#include "prefsstore.h"
#include "statefixture.h"
#include "toasthost.h"
#include "tracksviewmodel.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotimer.h>

using namespace velmor;
using namespace velmor::ui;
using velmor::test::chan;
using velmor::test::ids;

namespace {

// One index over the sample catalog with stored preferences, and a player that records.
struct Live {
    // The order of these members matters: they are destroyed in reverse, so the view model goes
    // before the index it is attached to, and the index goes before the preferences directory.
    test::PrefsDir prefs;
    CatalogIndex index;
    LiveViewModel vm;
    QString current;
    QStringList played;
    // Ids of the list handed over with the latest play call. It is overwritten every time, while
    // played grows.
    QStringList stepList;
    int fullscreen = 0;

    // Both preference objects share one store and are handed over before the catalog, so they are
    // in place when the catalog arrives. The callbacks capture this, so a Live has to stay where
    // it was built.
    explicit Live(std::shared_ptr<const ChannelCatalog> catalog = test::sampleCatalog()) {
        auto store = prefs.open();
        index.setAppPrefs(AppPrefs(store));
        index.setLibraryPrefs(LibraryPrefs(store, 1));
        index.setCatalog(std::move(catalog), CatalogIndex::Selection::all);
        vm.attach(&index);
        vm.setToasts(ToastHost::instance());
        LiveViewModel::Player p;
        p.currentId = [this] { return current; };
        // current is set before playbackNotified(), so that a view model asking currentId() in
        // response already gets the new channel.
        p.play = [this](Ptr<Channel> ch, CatalogIndex::Channels list) {
            current = ch->id();
            played << ch->id();
            stepList = ids(list);
            vm.playbackNotified();
        };
        vm.setPlayer(p);
        QObject::connect(&vm, &LiveViewModel::openFullscreen, &vm, [this] { ++fullscreen; });
    }
};

} // namespace

// Qt Test runs the private slots as test functions. A slot whose name ends in _data supplies the
// rows for the slot of the same name without the suffix, and that slot then runs once per row.
class TestLiveViewModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows sit on both sides of the three limits: 600 starts Medium, 900 starts Wide, and 1100
    // ends the compact form of Wide. A limit belongs to the larger arrangement.
    void arrangementByWidth_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<Arrangement::Value>("arrangement");
        QTest::addColumn<bool>("compactWide");
        QTest::addColumn<int>("categoryColumn");
        QTest::addColumn<int>("channelColumn");
        QTest::newRow("599") << 599.0 << Arrangement::Narrow << false << 320 << 400;
        QTest::newRow("600") << 600.0 << Arrangement::Medium << false << 320 << 400;
        QTest::newRow("899") << 899.0 << Arrangement::Medium << false << 320 << 400;
        QTest::newRow("900") << 900.0 << Arrangement::Wide << true << 250 << 340;
        QTest::newRow("1099") << 1099.0 << Arrangement::Wide << true << 250 << 340;
        QTest::newRow("1100") << 1100.0 << Arrangement::Wide << false << 320 << 400;
    }
    void arrangementByWidth() {
        QFETCH(qreal, width);
        LiveViewModel vm;
        vm.setWidth(width);
        QFETCH(Arrangement::Value, arrangement);
        QCOMPARE(vm.arrangement(), arrangement);
        QFETCH(bool, compactWide);
        QCOMPARE(vm.compactWide(), compactWide);
        // The two column widths are compared for Wide alone. The 320 and 400 in the Narrow and
        // Medium rows merely fill the table, and changing them would not make a test fail.
        if (vm.arrangement() == Arrangement::Wide) {
            QFETCH(int, categoryColumn);
            QCOMPARE(vm.categoryColumnWidth(), categoryColumn);
            QFETCH(int, channelColumn);
            QCOMPARE(vm.channelColumnWidth(), channelColumn);
        }
    }

    // The width is 0.44 of the window, held between 280 and 380. A window of 600 gives 264, raised
    // to 280; 800 gives 352 unchanged; 899 gives about 395.6, lowered to 380.
    void sideColumnFollowsTheWindow_data() {
        QTest::addColumn<qreal>("window");
        QTest::addColumn<int>("side");
        QTest::newRow("clamped low") << 600.0 << 280;
        QTest::newRow("0.44") << 800.0 << 352;
        QTest::newRow("clamped high") << 899.0 << 380;
    }
    void sideColumnFollowsTheWindow() {
        QFETCH(qreal, window);
        QFETCH(int, side);
        QCOMPARE(LiveViewModel::sideColumnWidthFor(window), side);
    }

    // Three keys in quick succession: the query settles once, no sooner than 250 ms after the
    // last one; emptying the field returns at once; spaces alone count as empty.
    void searchSettlesAfterThePause() {
        Live f;
        QSignalSpy settled(&f.vm, &LiveViewModel::queryChanged);
        // Focus alone starts the search mode. With no text yet the view is the hint, not an empty
        // result list.
        f.vm.setSearchFocused(true);
        QVERIFY(f.vm.searching());
        QCOMPARE(f.vm.searchView(), SearchView::Hint);
        QElapsedTimer sinceLast;
        // The keys come about 40 ms apart, well inside the pause, so each one has to put off the
        // settling that the previous one began. The clock restarts with every key and so ends up
        // measuring from the last.
        for (const char* text : {"a", "at", "atv"}) {
            f.vm.setSearchText(QString::fromLatin1(text));
            sinceLast.start();
            QTest::qWait(40);
        }
        // About 40 ms after the last key nothing may have settled yet; a query here would mean
        // that the pause is being skipped.
        QCOMPARE(f.vm.query(), QString());
        // The long timeout is for slow machines. A count of 1 shows that "a" and "at" never became
        // queries of their own.
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 5000);
        QVERIFY2(sinceLast.elapsed() >= LiveViewModel::kDebounceMs,
                 qPrintable(QString::number(sinceLast.elapsed())));
        QCOMPARE(f.vm.query(), QStringLiteral("atv"));
        QCOMPARE(f.vm.searchView(), SearchView::Results);
        QCOMPARE(ids(f.index.search(f.vm.query())), QStringList{QStringLiteral("x2")});
        QCOMPARE(f.vm.resultCount(), 1);
        QCOMPARE(f.vm.channelsLabel(), QStringLiteral("KANALLAR · 1"));

        f.vm.setSearchText(QString());
        QCOMPARE(f.vm.query(), QString()); // no delay
        QVERIFY(f.vm.searching());         // the field still has focus
        // The raw text keeps its spaces while the query is trimmed to nothing, so the field still
        // shows what was typed.
        f.vm.setSearchText(QStringLiteral("   "));
        QTRY_COMPARE_WITH_TIMEOUT(f.vm.searchText(), QStringLiteral("   "), 1000);
        // The query is expected to stay empty, so there is no change to wait for. The test has to
        // sit out the whole pause and a little more before the check means anything.
        QTest::qWait(LiveViewModel::kDebounceMs + 50);
        QCOMPARE(f.vm.query(), QString());
        f.vm.cancelSearch();
        QVERIFY(!f.vm.searching());
    }

    // 299 is shown as it is, while 300 already gets the plus sign, because from there the number
    // is a lower bound and not an exact count.
    void searchLabels_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << 0 << "KANALLAR · 0";
        QTest::newRow("299") << 299 << "KANALLAR · 299";
        QTest::newRow("300") << 300 << "KANALLAR · 300+";
    }
    void searchLabels() {
        QFETCH(int, count);
        QFETCH(QString, label);
        QCOMPARE(LiveViewModel::channelsLabelFor(count), label);
    }

    // A query that matches one category and no channel offers only the category, and picking
    // it ends the search; a query of digits never offers categories; nothing found is worded.
    void searchResultsAndCategories() {
        Live f;
        f.vm.setSearchFocused(true);
        f.vm.setSearchText(QStringLiteral("haberler"));
        QTRY_COMPARE_WITH_TIMEOUT(f.vm.query(), QStringLiteral("haberler"), 5000);
        // Each entry is a map: "label" is the name, two spaces and the number of channels, and
        // "id" is what pickSearchedCategory() takes.
        const QVariantList cats = f.vm.categoryResults();
        QCOMPARE(cats.size(), 1);
        QCOMPARE(cats[0].toMap().value("label").toString(), QStringLiteral("Haberler  1"));
        QCOMPARE(f.vm.searchView(), SearchView::Results);
        // Picking does two things at once: it selects the category in the index and it ends the
        // search, so the channel list of that category is what remains.
        f.vm.pickSearchedCategory(cats[0].toMap().value("id").toString());
        QCOMPARE(f.index.categoryId(), QStringLiteral("5"));
        QVERIFY(!f.vm.searching());

        // The text is set without giving focus again. The query still settles, so it depends on
        // the text and not on the focus.
        f.vm.setSearchText(QStringLiteral("2"));
        QTRY_COMPARE_WITH_TIMEOUT(f.vm.query(), QStringLiteral("2"), 5000);
        QVERIFY(f.vm.categoryResults().isEmpty());
        // The spaces around the word are dropped before the search, and the message quotes the
        // trimmed word, not the raw text.
        f.vm.setSearchText(QStringLiteral("  zzqx "));
        QTRY_COMPARE_WITH_TIMEOUT(f.vm.query(), QStringLiteral("zzqx"), 5000);
        QCOMPARE(f.vm.searchView(), SearchView::NoResults);
        QCOMPARE(f.vm.noResultsText(), QStringLiteral("\"zzqx\" için sonuç yok"));
    }

    // The list header per selection: "__recent" offers "Temizle" and no sort, "__new" no sort.
    void listHeaderPerSelection() {
        Live f;
        // A new index starts on "__all", and its header counts the 8 channels visible in the
        // sample catalog.
        QCOMPARE(f.vm.listHeaderText(), QStringLiteral("Tüm kanallar · 8"));
        QVERIFY(f.vm.showSort());
        QCOMPARE(f.vm.sortTip(), QStringLiteral("Sıralama · Liste sırası"));
        QVERIFY(f.vm.categoryLine());

        f.index.selectCategory(QStringLiteral("__new"));
        QVERIFY(!f.vm.showSort());
        f.index.selectCategory(QStringLiteral("__recent"));
        QVERIFY(!f.vm.showClearRecent()); // nothing watched yet
        QCOMPARE(f.vm.emptyText(),
                 QStringLiteral("Henüz kanal izlenmedi.\nİzlediğin kanallar burada listelenir."));
        // A tap plays the channel, and that is what puts it among the recent ones; the index is
        // not filled directly here.
        f.vm.tapChannel(QStringLiteral("x1"), ChannelList::Channels);
        f.vm.tapChannel(QStringLiteral("x2"), ChannelList::Channels);
        // The taps were made while "__recent" was selected. Leaving it and coming back makes the
        // test independent of whether the open list updates itself.
        f.index.selectCategory(QStringLiteral("__all"));
        f.index.selectCategory(QStringLiteral("__recent"));
        QVERIFY(f.vm.showClearRecent());
        QVERIFY(!f.vm.showSort());
        QVERIFY(f.vm.recentsEntry());
        QCOMPARE(f.vm.compactHeaderText(), QStringLiteral("Son izlediğin 2 kanal"));

        // In an ordinary category the header carries the group prefix, the name and the count, and
        // the separate category line is switched off, whereas it was on for "__all".
        f.index.selectCategory(QStringLiteral("1"));
        QVERIFY(!f.vm.categoryLine());
        QCOMPARE(f.vm.listHeaderText(), QStringLiteral("TR · Ulusal · 3"));
        f.index.selectCategory(QStringLiteral("__fav"));
        QCOMPARE(f.vm.emptyIcon(), QStringLiteral("star_outline"));

        f.index.selectCategory(QStringLiteral("__all"));
        f.vm.toggleSort();
        // The sorting need not be active by the time toggleSort() returns, so the test waits for
        // it before it reads the tip and the toast.
        QTRY_VERIFY(f.vm.sortActive());
        QCOMPARE(f.vm.sortTip(), QStringLiteral("Sıralama · A-Z"));
        QCOMPARE(ToastHost::instance()->text(), QStringLiteral("Sıralama: A-Z"));
    }

    // The shortcut chips leave out the selected category and offer four recent categories.
    void shortcutsOfTheCategoryBar() {
        Live f;
        // The labels are read anew on every call, so one helper serves before and after each
        // change of selection.
        const auto labels = [&f] {
            QStringList out;
            for (const QVariant& v : f.vm.shortcuts())
                out << v.toMap().value("label").toString();
            return out;
        };
        // With "__all" selected, no favourite and no category visited yet, the chip for new
        // channels is the only one left.
        QCOMPARE(labels(), QStringList{QStringLiteral("Yeni eklenenler")});
        // The first favourite is what brings in the "Favoriler" chip expected below.
        f.vm.toggleFavorite(QStringLiteral("x1"));
        QCOMPARE(ToastHost::instance()->text(), QStringLiteral("Trt 1 favorilere eklendi"));
        // The recent categories are ordered newest first without duplicates. After 1, 2, 3, 5, 1
        // the order is 1, 5, 3, 2; category 1 is selected and therefore left out, which leaves
        // Haberler, Sport and Spor.
        for (const char* id : {"1", "2", "3", "5", "1"})
            f.index.selectCategory(QString::fromLatin1(id));
        QCOMPARE(labels(), (QStringList{"Favoriler", "Yeni eklenenler", "Haberler", "Sport", "Spor"}));
        f.index.selectCategory(QStringLiteral("__fav"));
        // Now "__fav" is the selection, so its chip goes and category 1 (Ulusal) returns at the
        // front. That makes the full four recent categories: 1, 5, 3, 2.
        QCOMPARE(labels(), (QStringList{"Yeni eklenenler", "Ulusal", "Haberler", "Sport", "Spor"}));
        f.vm.toggleFavorite(QStringLiteral("x1"));
        QCOMPARE(ToastHost::instance()->text(), QStringLiteral("Favorilerden çıkarıldı"));
    }

    // A tap plays the channel with the list it was tapped in; a tap on the playing channel
    // opens the full-screen player; both remember the channel.
    void tapPlaysThenOpensFullScreen() {
        Live f;
        f.index.selectCategory(QStringLiteral("1"));
        f.vm.tapChannel(QStringLiteral("x2"), ChannelList::Channels);
        QCOMPARE(f.played, QStringList{QStringLiteral("x2")});
        // The player gets the whole list of the category in its order, not just the tapped
        // channel, so that stepping can go both ways from x2.
        QCOMPARE(f.stepList, (QStringList{"x1", "x2", "x3"}));
        QCOMPARE(f.fullscreen, 0);
        // x2 is now what currentId() returns, so this tap opens the full-screen player and must
        // not start playback again.
        f.vm.tapChannel(QStringLiteral("x2"), ChannelList::Channels);
        QCOMPARE(f.played.size(), 1);
        QCOMPARE(f.fullscreen, 1);
        QCOMPARE(f.index.lastChannelId().value_or(QString()), QStringLiteral("x2"));
        QCOMPARE(f.index.recentChannelIds().first(), QStringLiteral("x2"));
        QCOMPARE(f.vm.currentName(), QStringLiteral("Atv"));
    }

    // The last channel starts once the tab is shown, with the visible channels as its step
    // list; a channel the parental lock or a hidden category holds back never starts by itself.
    void resumesTheLastVisibleChannelOnly_data() {
        // x4 is an ordinary channel of category 2, x7 is the adult one behind the lock, and "nope"
        // is an id the catalog does not have. In the last case the stored id must be ignored
        // quietly.
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("hide");
        QTest::addColumn<bool>("starts");
        QTest::newRow("visible") << "x4"
                                 << "" << true;
        QTest::newRow("adult, locked") << "x7"
                                       << "" << false;
        QTest::newRow("hidden category") << "x4"
                                         << "2" << false;
        QTest::newRow("gone") << "nope"
                              << "" << false;
    }
    void resumesTheLastVisibleChannelOnly() {
        QFETCH(QString, last);
        QFETCH(QString, hide);
        Live f;
        // The last channel and the hidden category are set before the tab becomes active, since
        // activation is the moment the decision is made.
        f.index.setLastChannelId(last);
        if (!hide.isEmpty()) f.index.setCategoriesHidden(QStringList{hide}, true);
        QTest::qWait(20);
        QVERIFY(f.played.isEmpty()); // not the active tab yet
        f.vm.setActiveTab(true);
        QFETCH(bool, starts);
        if (starts) {
            QTRY_COMPARE(f.played, QStringList{last});
            // The step list must leave out the locked channel too; otherwise stepping from a
            // permitted channel would lead straight to it.
            QVERIFY(!f.stepList.contains(QStringLiteral("x7")));
            QCOMPARE(f.stepList.size(), f.index.visibleChannelCount());
        } else {
            // Nothing is expected to happen, so there is no condition to wait for; a fixed wait
            // gives a delayed start the chance to show itself.
            QTest::qWait(50);
            QVERIFY(f.played.isEmpty());
        }
        // Only once: coming back to the tab does not start it again.
        f.current.clear();
        f.vm.setActiveTab(false);
        f.vm.setActiveTab(true);
        QTest::qWait(20);
        QVERIFY(f.played.size() <= 1);
    }

    // The per-category scroll position is kept when the list switches away and back.
    void scrollPositionPerCategory() {
        Live f;
        QStringList switching;
        // The signal carries the id of the category being left, not the one being opened. The
        // handler plays the part of the list, which has to store its position under that id before
        // its content changes.
        connect(&f.vm, &LiveViewModel::listSwitching, this, [&](const QString& id) {
            switching << id;
            f.vm.saveScroll(id, 132); // what the list reports as it leaves
        });
        f.index.selectCategory(QStringLiteral("1"));
        f.index.selectCategory(QStringLiteral("2"));
        // Two selections give two signals: "__all" is left for 1, then 1 is left for 2. Category 2
        // is still open and so does not appear.
        QCOMPARE(switching, (QStringList{"__all", "1"}));
        QCOMPARE(f.vm.scrollFor(QStringLiteral("1")), 132.0);
        // A category that was never left has no stored position and starts at the top.
        QCOMPARE(f.vm.scrollFor(QStringLiteral("3")), 0.0);
    }

    // The index remembers more channels than the model shows. The model holds the newest
    // kRecentShown of them, and when one is removed an older one moves up to fill the gap.
    void recentRowsAreCappedAndFollowTheList() {
        auto c = std::make_shared<ChannelCatalog>();
        c->categories = {test::cat("1", "Genel", 12)};
        for (int i = 0; i < 12; ++i)
            c->items.append(chan(qPrintable(QStringLiteral("r%1").arg(i)), i + 1,
                                 qPrintable(QStringLiteral("Kanal %1").arg(i)), "1"));
        Live f(c);
        // The tester watches the model's signals and structure through all the changes below and
        // reports a breach as a failure of this test, such as rows inserted without the matching
        // signals.
        QAbstractItemModelTester tester(f.vm.recent(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 0; i < 12; ++i) {
            f.index.rememberChannel(*f.index.channelById(QStringLiteral("r%1").arg(i)));
            f.index.selectCategory(QStringLiteral("__all")); // a notification
        }
        QCOMPARE(f.vm.recent()->count(), LiveViewModel::kRecentShown);
        QCOMPARE(f.vm.recent()->idAt(0), QStringLiteral("r11"));
        // Newest first, the eight rows are r11 down to r4; r3 to r0 are remembered but not shown.
        QCOMPARE(f.vm.recent()->idAt(7), QStringLiteral("r4"));
        f.index.removeRecentChannel(QStringLiteral("r11"));
        f.index.selectCategory(QStringLiteral("__all"));
        QCOMPARE(f.vm.recent()->count(), 8);
        QCOMPARE(f.vm.recent()->idAt(0), QStringLiteral("r10"));
        // With r11 gone the rows are r10 down to r3. The count stays at 8 because r3 comes in at
        // the end.
        QCOMPARE(f.vm.recent()->idAt(7), QStringLiteral("r3"));
    }

    void tileTexts_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("badge");
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("short") << "TR"
                               << "TR";
        QTest::newRow("cut") << "ARAB"
                             << "ARA";
        // The flag consists of two code points, each taking two QChar units, so with the X this is
        // three characters but five units. It must come back whole; cutting after three units
        // would split a surrogate pair.
        QTest::newRow("non-BMP") << QString::fromUtf8("🇹🇷X") << QString::fromUtf8("🇹🇷X");
    }
    void tileTexts() {
        QFETCH(QString, prefix);
        QFETCH(QString, badge);
        QCOMPARE(ChannelLook::groupBadge(prefix), badge);
    }

    void initialsColourIsStable() {
        QCOMPARE(ChannelLook::initialsColor(QStringLiteral("Trt 1")),
                 ChannelLook::initialsColor(QStringLiteral("Trt 1")));
        // A fixed hash: the value does not depend on the run (FNV-1a of "Trt 1" modulo 8).
        QCOMPARE(ChannelLook::paletteIndex(QStringLiteral("Trt 1")),
                 ChannelLook::paletteIndex(QString::fromUtf8("Trt 1")));
        // 64 different names have to reach every palette entry, which catches a hash that keeps
        // landing on a few colours.
        QSet<int> used;
        for (int i = 0; i < 64; ++i)
            used.insert(ChannelLook::paletteIndex(QStringLiteral("Kanal %1").arg(i)));
        QCOMPARE(used.size(), ChannelLook::kPaletteSize); // every colour is in use
        QCOMPARE(ChannelLook::categoryLine(QStringLiteral("TR"), QStringLiteral("Spor")),
                 QStringLiteral("TR · Spor"));
        // The prefix is optional and the name is not: without a prefix the name stands alone, and
        // without a name the line is empty even when there is a prefix.
        QCOMPARE(ChannelLook::categoryLine(QString(), QStringLiteral("Spor")), QStringLiteral("Spor"));
        QCOMPARE(ChannelLook::categoryLine(QStringLiteral("TR"), QString()), QString());
        QCOMPARE(ChannelLook::playAction(true), QStringLiteral("Tam ekran izle"));
        QCOMPARE(ChannelLook::playAction(false), QStringLiteral("İzle"));
        // The size is the logical size times the pixel ratio, rounded to the nearest whole pixel:
        // 42 × 1.5 is exactly 63, and 42 × 1.25 is 52.5, which becomes 53.
        QCOMPARE(ChannelLook::decodeSize(42, 1.5), 63);
        QCOMPARE(ChannelLook::decodeSize(42, 1.25), 53);
        QCOMPARE(ChannelLook::virtualCategoryIcon(QStringLiteral("__all")), QStringLiteral("live_tv"));
        QCOMPARE(ChannelLook::virtualCategoryIcon(QStringLiteral("__fav")), QStringLiteral("star"));
        QCOMPARE(ChannelLook::virtualCategoryIcon(QStringLiteral("__recent")), QStringLiteral("history"));
        QCOMPARE(ChannelLook::virtualCategoryIcon(QStringLiteral("__new")), QStringLiteral("fiber_new"));
        QVERIFY(ChannelLook::isFavorites(QStringLiteral("__fav")));
        QVERIFY(!ChannelLook::isFavorites(QStringLiteral("__all")));
    }

    // ---- guide ------------------------------------------------------------------------------

    // 20:00-21:00, 21:00-22:00, 22:00-23:00 and a zero-length one at 21:30.
    void guideCurrentAndNextAtTheEdges_data() {
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("upcoming");
        QTest::addColumn<double>("progress");
        // The start belongs to a programme: at 20:00 sharp Haber is current with no progress. The
        // zero-length Kısa still counts as upcoming.
        QTest::newRow("starts now") << "20:00" << false << "Haber"
                                    << QStringList{"Sonra 21:00  Dizi", "Sonra 21:30  Kısa"} << 0.0;
        // The compact form lists one upcoming programme instead of two. At 20:30 half of the hour
        // has passed, hence 0.5.
        QTest::newRow("compact") << "20:30" << true << "Haber" << QStringList{"Sonra 21:00  Dizi"} << 0.5;
        // The end does not belong to a programme: at 21:00 Haber is over and Dizi is current, so
        // two neighbours never compete for the same moment.
        QTest::newRow("ends now") << "21:00" << false << "Dizi"
                                  << QStringList{"Sonra 21:30  Kısa", "Sonra 22:00  Film"} << 0.0;
        QTest::newRow("after all") << "23:00" << false << "Yayın bilgisi yok" << QStringList{} << 0.0;
        // Before the first programme there is no current one, yet the upcoming lines are filled
        // all the same.
        QTest::newRow("before all") << "09:05" << false << "Yayın bilgisi yok"
                                    << QStringList{"Sonra 20:00  Haber", "Sonra 21:00  Dizi"} << 0.0;
    }
    void guideCurrentAndNextAtTheEdges() {
        QFETCH(QString, at);
        Live f;
        const QDate day(2026, 3, 1);
        // All times lie on one fixed day, so the result does not depend on when the test runs.
        const auto t = [&](const char* hm) {
            return QDateTime(day, QTime::fromString(QString::fromLatin1(hm), "hh:mm"));
        };
        const QList<EpgEntry> guide = {{QStringLiteral("Haber"), t("20:00"), t("21:00")},
                                       {QStringLiteral("Dizi"), t("21:00"), t("22:00")},
                                       {QStringLiteral("Kısa"), t("21:30"), t("21:30")},
                                       {QStringLiteral("Film"), t("22:00"), t("23:00")}};
        f.index.setGuideSource(
            [guide](const Ptr<Channel>&) -> QCoro::Task<QList<EpgEntry>> { co_return guide; });
        GuidePanelViewModel m;
        QDateTime now = QDateTime(day, QTime::fromString(at, "hh:mm"));
        // The clock is replaced before the channel is set, so that the guide is already judged by
        // the time from the row when it arrives.
        m.setClock([&now] { return now; });
        m.attach(&f.index);
        QFETCH(bool, compact);
        m.setCompact(compact);
        m.setChannelId(QStringLiteral("x1"));
        QTRY_VERIFY(!m.pending());
        QCOMPARE(m.headerLine(), QStringLiteral("1 · Trt 1"));
        QFETCH(QString, title);
        QCOMPARE(m.title(), title);
        QStringList lines;
        // Time and title are joined without a separator, so "Sonra " and the two spaces in the
        // expected lines have to come from the model's own fields.
        for (const QVariant& v : m.upcoming())
            lines << v.toMap().value("time").toString() + v.toMap().value("title").toString();
        QFETCH(QStringList, upcoming);
        QCOMPARE(lines, upcoming);
        QFETCH(double, progress);
        QCOMPARE(m.progress(), progress);
        if (m.hasCurrent()) QCOMPARE(m.startText().size(), 5);
    }

    // Switching the channel shows "…" until its guide arrives; an idle panel moves on to the
    // next programme at the full minute without being asked.
    void guideMovesOnByItself() {
        Live f;
        const QDateTime base = QDateTime::currentDateTime();
        // The guide below changes programme exactly at this moment, the next full minute of the
        // real clock.
        const QDateTime minute = base.addMSecs(GuidePanelViewModel::msToNextMinute(base));
        int asked = 0;
        // The 30 ms delay leaves a moment in which the panel has no guide and must show "…". After
        // co_await the body still reads minute through the lambda object, so that object must live
        // until the task is done.
        f.index.setGuideSource([&, minute](const Ptr<Channel>&) -> QCoro::Task<QList<EpgEntry>> {
            ++asked;
            QTimer timer;
            timer.start(30);
            co_await timer;
            co_return QList<EpgEntry>{{QStringLiteral("Önce"), minute.addSecs(-600), minute},
                                      {QStringLiteral("Sonra"), minute, minute.addSecs(600)}};
        });
        // The clock stands 150 ms before the minute, so the minute timer fires soon.
        const qint64 offset = base.msecsTo(minute) - 150;
        GuidePanelViewModel m;
        // The clock is shifted but keeps running with real time. If the test starts at
        // 12:00:20.000, the offset is 39850 ms and the panel sees 12:00:59.850, so the minute
        // turns 150 ms later.
        m.setClock([offset] { return QDateTime::currentDateTime().addMSecs(offset); });
        m.attach(&f.index);
        m.setChannelId(QStringLiteral("x1"));
        QCOMPARE(m.title(), QStringLiteral("…"));
        QTRY_COMPARE(m.title(), QStringLiteral("Önce"));
        // Nothing is called between this wait and the one before; the panel's own timer has to
        // bring the change.
        QTRY_COMPARE_WITH_TIMEOUT(m.title(), QStringLiteral("Sonra"), 3000);
        QCOMPARE(asked, 1); // the clock moved on, the guide was not asked again
        m.setChannelId(QStringLiteral("x2"));
        // The old programme must vanish at once, or the panel would show the guide of x1 under the
        // name of x2 until the new one arrives.
        QCOMPARE(m.title(), QStringLiteral("…"));
        QTRY_COMPARE(asked, 2);
    }

    // On a full minute the answer is 60000 and not 0, so a timer armed with it waits for the next
    // minute instead of firing again at once.
    void msToNextMinute_data() {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("left");
        QTest::newRow("on the minute") << 0 << 60000;
        QTest::newRow("half") << 30000 << 30000;
        QTest::newRow("last ms") << 59999 << 1;
    }
    void msToNextMinute() {
        QFETCH(int, ms);
        // The base is a multiple of 60000, so ms is exactly the position within the minute.
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(1700000040000 + ms, Qt::UTC);
        QFETCH(int, left);
        QCOMPARE(GuidePanelViewModel::msToNextMinute(t), left);
    }

    // ---- parental PIN -------------------------------------------------------------------------

    void pinForm_data() {
        // validPin() judges the text as it stands, while filterPin() returns what an input field
        // would keep. "12345" is therefore invalid although its filtered form "1234" is valid.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("kept");
        QTest::newRow("three") << "123" << false << "123";
        QTest::newRow("four") << "1234" << true << "1234";
        QTest::newRow("five") << "12345" << false << "1234";
        QTest::newRow("letters") << "12a4" << false << "124";
        // These are digits to Unicode, but a PIN takes ASCII digits alone, so the filter keeps
        // none of them.
        QTest::newRow("arabic digits") << QString::fromUtf8("١٢٣٤") << false << "";
    }
    void pinForm() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(ParentalLock::validPin(text), valid);
        QFETCH(QString, kept);
        QCOMPARE(ParentalLock::filterPin(text), kept);
    }

    // Off never asks; on asks only with a PIN; a wrong PIN leaves it off with "PIN yanlış".
    void adultSwitchAsksForThePin() {
        Live f;
        ParentalLock lock;
        lock.setToasts(ToastHost::instance());
        lock.attach(&f.index);
        QSignalSpy asked(&lock, &ParentalLock::pinRequested);
        // No PIN exists yet, so the switch works both ways without a question.
        lock.setAdultWithPin(true);
        QVERIFY(f.index.showAdult());
        QCOMPARE(asked.count(), 0);
        lock.setAdultWithPin(false);
        QVERIFY(!f.index.showAdult());

        auto set = f.index.setPin(QStringLiteral("4321"));
        // The PIN need not be in place when setPin() returns, so the test waits for it before
        // going on.
        QTRY_VERIFY(f.index.hasPin());
        // Hiding adult content is never held up by the PIN; showing it is what needs permission.
        lock.setAdultWithPin(false);
        QCOMPARE(asked.count(), 0);
        lock.setAdultWithPin(true);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked[0][0].toString(), QStringLiteral("Aile PIN'i"));
        QCOMPARE(asked[0][1].toString(), QStringLiteral("Yetişkin içerikleri göstermek için PIN'i gir."));
        lock.submitPin(QStringLiteral("432")); // Enter with three digits: the dialog stays
        QVERIFY(lock.asking());
        lock.submitPin(QStringLiteral("1111"));
        QVERIFY(!f.index.showAdult());
        QCOMPARE(ToastHost::instance()->text(), QStringLiteral("PIN yanlış"));
        // The test makes a new request after the wrong PIN rather than submitting a second time to
        // the old one.
        lock.setAdultWithPin(true);
        lock.submitPin(QStringLiteral("4321"));
        QVERIFY(f.index.showAdult());
        QVERIFY(!lock.asking());
    }

    // A new PIN is entered twice; a mismatch or a cancel stores nothing; creating one while
    // adult content is shown turns it off; the manage flow changes or removes it.
    void pinTileFlows() {
        Live f;
        ParentalLock lock;
        lock.setToasts(ToastHost::instance());
        lock.attach(&f.index);
        QCOMPARE(lock.tileTitle(), QStringLiteral("Aile PIN'i oluştur"));
        QSignalSpy asked(&lock, &ParentalLock::pinRequested);
        QSignalSpy choice(&lock, &ParentalLock::choiceRequested);

        // Without a PIN the tile starts the creation: the first submitted PIN is held back and a
        // second request asks for it again.
        lock.tapTile();
        lock.submitPin(QStringLiteral("1234"));
        QCOMPARE(asked.last()[0].toString(), QStringLiteral("PIN'i tekrar gir"));
        lock.cancelPin();
        QVERIFY(!lock.asking());
        QVERIFY(!f.index.hasPin());

        lock.tapTile();
        lock.submitPin(QStringLiteral("1234"));
        lock.submitPin(QStringLiteral("1235"));
        QCOMPARE(ToastHost::instance()->text(), QStringLiteral("PIN'ler eşleşmedi, tekrar dene"));
        QVERIFY(!f.index.hasPin());

        // Set directly on the index, which does not ask for a PIN, to have adult content showing
        // while the PIN is created.
        f.index.setShowAdult(true);
        lock.tapTile();
        lock.submitPin(QStringLiteral("1234"));
        lock.submitPin(QStringLiteral("1234"));
        // Storing finishes later, and the toast marks the end. After that hasPin() and the adult
        // switch can be read without waiting.
        QTRY_COMPARE(ToastHost::instance()->text(), QStringLiteral("Aile PIN'i oluşturuldu"));
        QVERIFY(f.index.hasPin());
        QVERIFY(!f.index.showAdult());
        QCOMPARE(lock.tileTitle(), QStringLiteral("Aile PIN'i açık"));

        // With a PIN in place the same tap asks for the current one first; a wrong entry must not
        // reach the choice between changing and removing.
        lock.tapTile();
        QCOMPARE(asked.last()[0].toString(), QStringLiteral("Mevcut PIN"));
        lock.submitPin(QStringLiteral("0000"));
        QCOMPARE(ToastHost::instance()->text(), QStringLiteral("PIN yanlış"));
        QCOMPARE(choice.count(), 0);
        lock.tapTile();
        lock.submitPin(QStringLiteral("1234"));
        QCOMPARE(choice.count(), 1);
        // The change goes straight on to the new PIN, which again has to be entered twice.
        lock.choose(QStringLiteral("change"));
        QCOMPARE(asked.last()[0].toString(), QStringLiteral("Yeni PIN"));
        lock.submitPin(QStringLiteral("2468"));
        lock.submitPin(QStringLiteral("2468"));
        // hasPin() would be no use as a signal here, since it is already true for the old PIN. The
        // new one must be accepted by checkPin().
        QTRY_VERIFY(f.index.checkPin(QStringLiteral("2468")));

        f.index.setShowAdult(true);
        lock.tapTile();
        lock.submitPin(QStringLiteral("2468"));
        lock.choose(QStringLiteral("remove"));
        QTRY_VERIFY(!f.index.hasPin());
        QCOMPARE(ToastHost::instance()->text(), QStringLiteral("Aile PIN'i kaldırıldı"));
        QVERIFY(f.index.showAdult()); // removing the PIN leaves the switch alone
    }
    // ---- full-screen player ---------------------------------------------------------------------

    // A step shows the overlay once the next channel plays; swipes over 60 step (up: next);
    // Enter retries instead of toggling after an error; the hide timer restarts, never stacks.
    void playerStepsSwipesAndOverlay() {
        Live f;
        LivePlayerViewModel pm;
        QList<int> steps;
        bool error = false;
        int retries = 0;
        LivePlayerViewModel::Player p;
        p.step = [&](int delta) -> QCoro::Task<Ptr<Channel>> {
            steps << delta;
            co_return f.index.channelById(delta > 0 ? QStringLiteral("x2") : QStringLiteral("x1"));
        };
        p.hasError = [&] { return error; };
        p.retry = [&] { ++retries; };
        QList<bool> fullScreen;
        p.fullScreen = [&](bool on) { fullScreen << on; };
        pm.attach(&f.index, p);
        // A short hide time, so that the test can wait for the overlay to disappear by itself.
        pm.setHideMs(120);
        pm.open();
        QCOMPARE(fullScreen, QList<bool>{true});
        QVERIFY(pm.overlayVisible());
        QTRY_VERIFY(!pm.overlayVisible());

        // The moves of one drag add up: -30 and -20 make -50, which stays short of the limit of
        // 60.
        pm.dragStarted();
        pm.dragMoved(-30);
        pm.dragMoved(-20);
        pm.dragEnded(); // 50: nothing
        QVERIFY(steps.isEmpty());
        pm.dragStarted();
        pm.dragMoved(-70);
        pm.dragEnded();
        // An upward drag has a negative distance but steps by +1, to the next channel; the
        // downward one below steps by -1.
        QCOMPARE(steps, QList<int>{1});
        QVERIFY(pm.overlayVisible());
        // Stepping remembers the channel just as a tap in the list does, so it becomes the one to
        // resume.
        QCOMPARE(f.index.lastChannelId().value_or(QString()), QStringLiteral("x2"));
        pm.dragStarted();
        pm.dragMoved(70);
        pm.dragEnded();
        QCOMPARE(steps, (QList<int>{1, -1}));

        // The steps have brought the overlay up. It has to be gone before Enter is tried, or the
        // key would hide it instead of showing it.
        QTRY_VERIFY(!pm.overlayVisible());
        QVERIFY(pm.keyPressed(Qt::Key_Return, false));
        QVERIFY(pm.overlayVisible());
        QVERIFY(!pm.keyPressed(Qt::Key_Return, true)); // repeats are not ours
        QVERIFY(pm.overlayVisible());
        QVERIFY(pm.keyPressed(Qt::Key_Return, false)); // visible: a toggle hides at once
        QVERIFY(!pm.overlayVisible());
        // In the error state Enter belongs to the retry: the key is taken, but the overlay stays
        // hidden.
        error = true;
        QVERIFY(pm.keyPressed(Qt::Key_Return, false));
        QCOMPARE(retries, 1);
        QVERIFY(!pm.overlayVisible());

        pm.tracksOpened();
        // No seek callback is set in this test, so the key must still bring up the overlay when
        // there is nothing to seek with.
        pm.keyPressed(Qt::Key_Left, false);
        QVERIFY(pm.overlayVisible());
        QVERIFY(!pm.hidePending()); // held while the sheet is open
        pm.tracksClosed();
        // Closing the sheet has to arm the hide timer again, otherwise the overlay would stay up
        // until the next key.
        QVERIFY(pm.hidePending());

        pm.close();
        QCOMPARE(fullScreen, (QList<bool>{true, false}));
        // A step that comes in late must not arm the hide timer of a player that is already
        // closed.
        pm.step(1); // after closing: ignored
        QVERIFY(!pm.hidePending());
    }

    // The badge reads how far behind only after the user paused or went back, and past the few
    // seconds the picture always trails the cache by; "Canlıya dön" resets it.
    void behindBadge_data() {
        // Two conditions have to hold before a delay is shown: a pause or seek by the user, and a
        // distance beyond the slack. The rows take away one of them at a time.
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<double>("behindLive");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("at the edge") << QStringList{} << 2.4 << "CANLI" << QStringList{};
        QTest::newRow("behind without a user action") << QStringList{} << 42.0 << "CANLI" << QStringList{};
        QTest::newRow("paused, within the slack") << QStringList{"space"} << 2.9 << "CANLI" << QStringList{"pause"};
        // Fractions of a second are not shown: 42.2 reads as 00:42.
        QTest::newRow("paused 42 s") << QStringList{"space"} << 42.2 << "−00:42" << QStringList{"pause"};
        QTest::newRow("back twice") << QStringList{"left", "left"} << 21.0 << "−00:21" << QStringList{"-10", "-10"};
        // Going forward does not cancel the earlier step back; with 75 seconds left the badge
        // still reads 01:15.
        QTest::newRow("back, forward") << QStringList{"left", "right"} << 75.0 << "−01:15" << QStringList{"-10", "10"};
        // From an hour on the hours are put in front, without a leading zero: 3723 is 3600 + 2 ×
        // 60 + 3, so 1:02:03.
        QTest::newRow("an hour and more") << QStringList{"left"} << 3723.0 << "−1:02:03" << QStringList{"-10"};
        QTest::newRow("back to live") << QStringList{"left", "live"} << 30.0 << "CANLI" << QStringList{"-10", "live"};
    }
    void behindBadge() {
        QFETCH(QStringList, keys);
        QFETCH(double, behindLive);
        QFETCH(QString, badge);
        QFETCH(QStringList, calls);
        Live f;
        LivePlayerViewModel pm;
        QStringList got;
        LivePlayerViewModel::Player p;
        p.togglePause = [&] { got << "pause"; };
        // The number is recorded as text, so a step back of ten seconds appears as "-10" in the
        // expected calls.
        p.seekBy = [&](double d) { got << QString::number(d); };
        p.returnToLive = [&] { got << "live"; };
        pm.attach(&f.index, p);
        for (const QString& k : keys) {
            if (k == "live")
                pm.returnToLive();
            else
                QVERIFY(pm.keyPressed(k == "space" ? Qt::Key_Space : k == "left" ? Qt::Key_Left : Qt::Key_Right, false));
        }
        // The distance is reported after the keys, so the badge is worked out from what the user
        // has done by then.
        pm.setBehindLive(behindLive);
        QCOMPARE(pm.badgeText(), badge);
        QCOMPARE(pm.behind(), badge != "CANLI");
        QCOMPARE(got, calls);
    }

    // Language and title are joined when both exist and stand alone otherwise. With neither, the
    // id is used so that the row is not blank, and the id "no" has a wording of its own.
    void trackLabels_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::newRow("off") << "no"
                             << ""
                             << ""
                             << "Kapalı";
        QTest::newRow("both") << "2"
                              << "tur"
                              << "Dublaj"
                              << "tur · Dublaj";
        QTest::newRow("language") << "1"
                                  << "eng"
                                  << ""
                                  << "eng";
        QTest::newRow("title") << "4"
                               << ""
                               << "Yorum"
                               << "Yorum";
        QTest::newRow("neither") << "3"
                                 << ""
                                 << ""
                                 << "Parça 3";
    }
    void trackLabels() {
        QFETCH(QString, id);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QCOMPARE(TracksViewModel::label(MediaTrack{id, language, title}), label);
    }

    // "auto" is dropped from both lists. "no" is dropped for audio but kept for subtitles, where
    // switching them off is a real choice.
    void trackRowsLeaveOutThePseudoTracks() {
        const QList<MediaTrack> audio = {{"auto", {}, {}}, {"no", {}, {}}, {"1", "tur", {}}};
        QCOMPARE(TracksViewModel::audioRows(audio).size(), 1);
        QVERIFY(
            TracksViewModel::audioRows({{"auto", {}, {}}, {"no", {}, {}}}).isEmpty()); // "Tek ses parçası"
        const QList<MediaTrack> subs = {{"auto", {}, {}}, {"no", {}, {}}, {"3", {}, {}}};
        const auto rows = TracksViewModel::subtitleRows(subs);
        // Of the three entries "no" and "3" remain, with the off row first.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].id, QStringLiteral("no"));
        QCOMPARE(TracksViewModel::subtitleRows({}).size(), 1); // nothing reported yet: "Kapalı" alone
    }
};

// Supplies main() with the application object that the timers and waits above rely on. The moc
// output is included after it because the class with Q_OBJECT is declared in a source file and not
// in a header.
QTEST_MAIN(TestLiveViewModels)
#include "tst_liveviewmodels.moc"
