// SPDX-License-Identifier: GPL-3.0-or-later
#include "guideviewmodel.h"
#include "guidefile.h"
#include "m3uparser.h"
#include "xmltvreader.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmor;
using namespace velmor::ui;
using GuideKinds::Action;
using GuideKinds::Move;

namespace {

// 2027-01-02 00:00 UTC; the clock reads 12:10 that day.
constexpr qint64 day0 = 1798848000;
constexpr qint64 H = 3600;
constexpr qint64 M = 60;
// The expected values below count minutes from day0, so 12:00 is 720 and this clock stands at 730.
constexpr qint64 now0 = day0 + 12 * H + 10 * M;

// XMLTV's time format with an explicit UTC offset: day0 becomes "20270102000000 +0000".
QByteArray stamp(qint64 t) {
    return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
}
// The texts go into the XML unescaped, so titles must not contain characters such as & or <. The
// description is derived from the title, which lets a test tell whose details are shown.
QByteArray prog(const char* channel, qint64 start, qint64 stop, const QByteArray& title) {
    return "<programme channel=\"" + QByteArray(channel) + "\" start=\"" + stamp(start) + "\" stop=\"" + stamp(stop) +
           "\"><title>" + title + "</title><desc>" + title + " hakkında</desc><episode-num system=\"onscreen\">S1 E2</episode-num>"
           "<category>Haber</category></programme>\n";
}

// "a": hourly from three days back to three ahead, two days of archive. "b": 90-minute
// programmes from 23:00 the day before, no archive. "c": no guide at all.
struct Fixture {
    // Declared before guide and vm, so it is destroyed after them: the directory holds the file
    // that the guide was opened from.
    QTemporaryDir dir;
    std::shared_ptr<const ChannelCatalog> catalog;
    std::shared_ptr<const Guide> guide;
    GuideViewModel vm;
    // The clock of the view model. A test moves time by assigning here and then calling tick().
    qint64 now = now0;
    // Log of the playback calls, written by the two play hooks instead of starting a player.
    QList<QString> played;

    // Sends made-up XMLTV text through the real reader and writer into a guide file, opens that
    // file against a parsed channel list, and hands both to the view model through its hooks. The
    // hooks capture this, so a Fixture has to stay where it was built.
    Fixture() {
        QByteArray body;
        // 144 programmes, each titled with its UTC hour, so "a 12" is the one on air at 12:10.
        for (qint64 t = day0 - 3 * 24 * H; t < day0 + 3 * 24 * H; t += H)
            body += prog("a", t, t + H, "a " + QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString("HH").toLatin1());
        // Starts at minute -60 and then every 90, giving 660, 750 and 840 around noon. They do not
        // line up with the hours of "a", so a move between the rows has to search by time. The
        // last one runs from minute 2820 to 2910, just into the day after tomorrow.
        for (qint64 t = day0 - H; t < day0 + 2 * 24 * H; t += 90 * M) body += prog("b", t, t + 90 * M, "b");
        const QString path = dir.filePath("g.guide");
        GuideWriter w(path, now0);
        XmltvReader r(w);
        r.feed("<tv>" + body + "</tv>");
        // The order matters: the reader is finished before the writer commits, and the file is
        // opened only after the commit.
        r.finish();
        w.commit(now0);
        catalog = std::make_shared<const ChannelCatalog>(M3uParser::parse(QString::fromUtf8(
            "#EXTM3U\n"
            "#EXTINF:-1 tvg-id=\"a\" tvg-chno=\"1\" catchup=\"shift\" catchup-days=\"2\",Alfa\nhttp://s/a.ts\n"
            "#EXTINF:-1 tvg-id=\"b\" tvg-chno=\"2\",Beta\nhttp://s/b.ts\n"
            "#EXTINF:-1 tvg-id=\"c\" tvg-chno=\"3\",Gama\nhttp://s/c.ts\n")));
        guide = Guide::make(GuideFile::open(path), catalog);
        GuideViewModel::Deps deps;
        deps.guide = [this] { return guide; };
        deps.channels = [this] {
            QList<Ptr<Channel>> out;
            for (const auto& c : catalog->items) out << c;
            return out;
        };
        deps.now = [this] { return now; };
        // The list's size is logged too, to show that the whole channel list goes along with the
        // chosen channel.
        deps.playLive = [this](Ptr<Channel> c, QList<Ptr<Channel>> list) {
            played << QStringLiteral("live %1 of %2").arg(c->displayName()).arg(list.size());
        };
        deps.playArchive = [this](Ptr<Channel> c, qint64 start, qint64 stop) {
            played << QStringLiteral("archive %1 %2-%3").arg(c->displayName()).arg((start - day0) / M).arg((stop - day0) / M);
        };
        // A fixed zone keeps midnight and the time labels the same on each machine.
        deps.zone = QTimeZone::utc();
        vm.attach(std::move(deps));
    }
    // "row@minutes from day0", or "row@-" on an empty row.
    QString focus() const {
        // A stop time of 0 marks a row without a focused programme.
        return QStringLiteral("%1@%2").arg(vm.focusRow()).arg(vm.focusStop() ? QString::number((vm.focusStart() - day0) / M) : "-");
    }
};

// Short names keep the key tables readable. A name missing here does not fail; value() then
// returns the enum's zero value.
Move moveNamed(const QString& name) {
    static const QHash<QString, Move> moves{{"L", Move::Left},        {"R", Move::Right},   {"U", Move::Up},
                                            {"D", Move::Down},        {"PU", Move::PageUp}, {"PD", Move::PageDown},
                                            {"Home", Move::Now}};
    return moves.value(name);
}

} // namespace

// Each case builds its own Fixture, so focus, clock and playback log start fresh: first row,
// 12:10, nothing played. Cases drive the view model with moves, keys or positions and compare the
// focus, the blocks or the logged playback. Horizontal positions follow from the column width,
// where one column is half an hour.
class TestGuideViewModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsModel() {
        Fixture f;
        // Watches the rows for broken model rules during the whole case, including the refresh at
        // its end.
        QAbstractItemModelTester tester(f.vm.rowsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(f.vm.rowCount(), 3);
        const QModelIndex first = f.vm.rowsModel()->index(0);
        QCOMPARE(first.data(GuideRowsModel::NameRole).toString(), "Alfa");
        QCOMPARE(first.data(GuideRowsModel::NumberRole).toString(), "1");
        // Alfa has catch-up attributes in the playlist and Beta has none, which is all that
        // separates the two here.
        QCOMPARE(first.data(GuideRowsModel::ArchiveRole).toBool(), true);
        QCOMPARE(f.vm.rowsModel()->index(1).data(GuideRowsModel::ArchiveRole).toBool(), false);
        f.vm.refresh(); // the same channels: no reset
    }

    // Columns are 200 wide at 899 and 1280 but 150 at 420, while the channel column has a
    // different width in each of the three rows.
    void columns_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columnWidth");
        QTest::addColumn<int>("channelColumn");
        QTest::newRow("wide") << 1280.0 << 200 << 232;
        QTest::newRow("medium") << 899.0 << 200 << 176;
        QTest::newRow("narrow") << 420.0 << 150 << 72;
    }
    void columns() {
        QFETCH(qreal, width);
        QFETCH(int, columnWidth);
        QFETCH(int, channelColumn);
        Fixture f;
        f.vm.setWidth(width);
        QCOMPARE(f.vm.columnWidth(), columnWidth);
        QCOMPARE(f.vm.channelColumnWidth(), channelColumn);
        const QVariantList cols = f.vm.columns();
        // 24 hours in half-hour columns; the last one starts at 23:30, so the label 00:00 appears
        // only once.
        QCOMPARE(cols.size(), 48);
        QCOMPARE(cols[0].toMap()["label"].toString(), "00:00");
        QCOMPARE(cols[1].toMap()["label"].toString(), "00:30");
        QCOMPARE(cols[47].toMap()["label"].toString(), "23:30");
        QCOMPARE(cols[3].toMap()["x"].toReal(), 3.0 * columnWidth);
        QCOMPARE(f.vm.dayWidth(), 48.0 * columnWidth);
        // The line at 12:10: 24 columns and a third.
        QVERIFY(f.vm.nowVisible());
        // 12:10 is 730 minutes, and 730 / 30 is 24 1/3 columns. At 200 per column the line stands
        // at about 4866.7.
        QCOMPARE(f.vm.nowX(), (24 + 1.0 / 3) * columnWidth);
    }

    // At 200 per half hour, an hour is 400 wide and 11:00 lies at 4400. A block that only touches
    // the right edge of the range is included, as the one at 5200 shows, while the one that ends
    // at 4400 is not.
    void blocks_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<qreal>("fromX");
        QTest::addColumn<qreal>("toX");
        // "x+width name flags" of each block, flags: N on air, P past, A archive.
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("around now") << 0 << 4400.0 << 5200.0
                                    << QStringList{"4400+400 11:00–12:00 · a 11 PA", "4800+400 12:00–13:00 · a 12 NA",
                                                   "5200+400 13:00–14:00 · a 13 "};
        // The one that began the day before is cut at midnight.
        QTest::newRow("from midnight") << 1 << 0.0 << 300.0
                                       << QStringList{"0+200 23:00–00:30 · b P", "200+600 00:30–02:00 · b P"};
        QTest::newRow("no guide") << 2 << 0.0 << 9600.0 << QStringList{};
        // The range goes beyond the day's width of 9600, yet nothing from the next day is added.
        // The last block is the one at 23:00, 46 columns in.
        QTest::newRow("past the day's end") << 0 << 9500.0 << 20000.0 << QStringList{"9200+400 23:00–00:00 · a 23 "};
    }
    void blocks() {
        QFETCH(int, row);
        QFETCH(qreal, fromX);
        QFETCH(qreal, toX);
        QFETCH(QStringList, expected);
        Fixture f;
        QStringList got;
        // Each block is flattened to one line of text, so a failing row shows position, name and
        // flags together. Without flags the line ends in a space, as in the "a 13" row.
        for (const QVariant& v : f.vm.blocks(row, fromX, toX)) {
            const QVariantMap b = v.toMap();
            QString flags;
            if (b["onAir"].toBool()) flags += 'N';
            if (b["past"].toBool()) flags += 'P';
            if (b["archive"].toBool()) flags += 'A';
            // Name and flags go in with one two-string arg() call, which replaces both markers in
            // a single pass, so a percent sign in a name could not be taken for a marker.
            got << QStringLiteral("%1+%2 %3 %4").arg(b["x"].toReal()).arg(b["width"].toReal()).arg(b["name"].toString(), flags);
        }
        QCOMPARE(got, expected);
    }

    // Focus is written as row@minutes. Moving up or down looks for the programme at a remembered
    // time, while moving left or right steps to the neighbouring programme and changes that time.
    void moves_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("day");
        QTest::newRow("start: now on the first row") << QStringList{} << "0@720" << 0;
        QTest::newRow("right") << QStringList{"R"} << "0@780" << 0;
        QTest::newRow("left twice") << QStringList{"L", "L"} << "0@600" << 0;
        // At 12:10 the second row shows the programme from 11:00 to 12:30, so the focus goes to
        // 660 although the first row's began at 720.
        QTest::newRow("down: the one on at the same time") << QStringList{"D"} << "1@660" << 0;
        QTest::newRow("down onto a row without guide") << QStringList{"D", "D"} << "2@-" << 0;
        QTest::newRow("down past the last row stays") << QStringList{"D", "D", "D"} << "2@-" << 0;
        // The row without a guide has no programme to take a time from, so the remembered one must
        // survive passing through it.
        QTest::newRow("up again keeps the time") << QStringList{"D", "D", "U", "U"} << "0@720" << 0;
        // Right moves to 13:00; in the second row that falls into 12:30 to 14:00, which starts at
        // minute 750.
        QTest::newRow("right then down") << QStringList{"R", "D"} << "1@750" << 0;
        QTest::newRow("page down") << QStringList{"PD"} << "2@-" << 0;
        QTest::newRow("page up from the last") << QStringList{"D", "D", "PU"} << "0@720" << 0;
        // Home returns to the current time but stays on the row, so it ends on the second row's
        // 660.
        QTest::newRow("home after a walk") << QStringList{"R", "R", "R", "D", "Home"} << "1@660" << 0;
        // Twelve hours on: 00:00 of the next day, which comes on screen.
        QTest::newRow("right across midnight") << QStringList(12, "R") << "0@1440" << 1;
        // One step back over midnight brings the previous day on screen again: 1440 becomes 1380
        // and the offset drops from 1 to 0.
        QTest::newRow("and back") << QStringList(12, "R") + QStringList{"L"} << "0@1380" << 0;
        // The archive reaches two days back: the walk stops at its first programme.
        QTest::newRow("left to the archive's end") << QStringList(80, "L") << "0@-2880" << -2;
    }
    void moves() {
        QFETCH(QStringList, keys);
        QFETCH(QString, focus);
        QFETCH(int, day);
        Fixture f;
        // A page is longer than the three rows, so both page moves have to stop at the first or
        // last one. Of the 80 steps left in the table 60 reach minute -2880; the other 20 must
        // change nothing, although the guide itself goes back a day further.
        f.vm.setPageRows(5);
        for (const QString& k : keys) f.vm.move(moveNamed(k));
        QCOMPARE(f.focus(), focus);
        QCOMPARE(f.vm.dayOffset(), day);
    }

    void focusDetails() {
        Fixture f;
        QCOMPARE(f.vm.focusName(), "12:00–13:00 · a 12");
        QCOMPARE(f.vm.detailTitle(), "a 12");
        QCOMPARE(f.vm.detailEpisode(), "S1 E2");
        QCOMPARE(f.vm.detailCategory(), "Haber");
        QCOMPARE(f.vm.detailDescription(), "a 12 hakkında");
        QCOMPARE(f.vm.detailChannel(), "Alfa");
        QCOMPARE(f.vm.detailTime(), "2 Ocak Cumartesi · 12:00–13:00");
        QCOMPARE(f.vm.detailState(), "Şimdi yayında · izlemek için Enter");
        // On air and with an archive, so it can be played from its beginning.
        QVERIFY(f.vm.canRestart());
        f.vm.move(Move::Left);
        QCOMPARE(f.vm.detailState(), "Arşivde · baştan izlemek için Enter");
        f.vm.move(Move::Down); // b 11:00–12:30, on air
        // One to the left is 09:30 to 11:00, which is over and has no archive.
        f.vm.move(Move::Left);
        QCOMPARE(f.vm.detailState(), "Yayınlandı · arşivde yok");
    }

    // The days offered depend on the focused channel: its archive limits the way back and its
    // guide the way ahead. Asking for a day outside that range gives the nearest one offered, so
    // -5 becomes -2 and 7 becomes 2.
    void days_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("day");
        QTest::newRow("archive: two days back, guide: two ahead")
            << 0 << QStringList{"Per 31 Ara", "Dün", "Bugün", "Yarın", "Pzt 4 Oca"} << -5 << -2;
        QTest::newRow("forward as far as the guide") << 0 << QStringList{"Per 31 Ara", "Dün", "Bugün", "Yarın", "Pzt 4 Oca"} << 7 << 2;
        QTest::newRow("no archive: nothing back") << 1 << QStringList{"Bugün", "Yarın", "Pzt 4 Oca"} << -1 << 0;
        QTest::newRow("no guide: today only") << 2 << QStringList{"Bugün"} << 1 << 0;
    }
    void days() {
        QFETCH(int, row);
        QFETCH(QStringList, labels);
        QFETCH(int, asked);
        QFETCH(int, day);
        Fixture f;
        // The row is reached by moving down from the first one, since days() answers for the
        // focused row.
        for (int i = 0; i < row; ++i) f.vm.move(Move::Down);
        QStringList got;
        for (const QVariant& v : f.vm.days()) got << v.toMap()["label"].toString();
        QCOMPARE(got, labels);
        f.vm.selectDay(asked);
        QCOMPARE(f.vm.dayOffset(), day);
        if (day != 0 && row == 0) {
            // The same time of that day is focused.
            QCOMPARE(f.vm.focusStart(), day0 + day * 24 * H + 12 * H);
            // Positions start again at 0 for the chosen day and are not measured from today.
            QCOMPARE(f.vm.columns()[0].toMap()["x"].toReal(), 0.0);
        }
    }

    // The action depends on time and archive: on air plays live, past plays from the archive or
    // reports that there is none, and future or empty does nothing.
    void enter_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("played");
        QTest::newRow("on air plays the channel") << QStringList{} << Action::PlayLive << QStringList{"live Alfa of 3"};
        QTest::newRow("past with archive from its start")
            << QStringList{"L"} << Action::PlayArchive << QStringList{"archive Alfa 660-720"};
        QTest::newRow("past without archive") << QStringList{"D", "L"} << Action::NoArchive << QStringList{};
        QTest::newRow("still to come") << QStringList{"R"} << Action::None << QStringList{};
        QTest::newRow("an empty row") << QStringList{"D", "D"} << Action::None << QStringList{};
    }
    void enter() {
        QFETCH(QStringList, keys);
        QFETCH(Action, action);
        QFETCH(QStringList, played);
        Fixture f;
        QSignalSpy playedSpy(&f.vm, &GuideViewModel::played);
        for (const QString& k : keys) f.vm.move(moveNamed(k));
        QCOMPARE(f.vm.activate(), action);
        QCOMPARE(f.played, played);
        // One played signal for each started playback, and none when nothing could be played.
        QCOMPARE(playedSpy.size(), played.isEmpty() ? 0 : 1);
        // A notice appears only for the missing archive; a future programme or an empty row stays
        // silent.
        QCOMPARE(f.vm.notice().isEmpty(), action != Action::NoArchive);
    }

    void restartFromStart() {
        Fixture f;
        QCOMPARE(f.vm.restart(), Action::PlayArchive);
        // The whole programme is requested, 12:00 to 13:00, although at 12:10 its end is still to
        // come.
        QCOMPARE(f.played, QStringList{"archive Alfa 720-780"});
        f.vm.move(Move::Down); // on air, no archive
        QVERIFY(!f.vm.canRestart());
        QCOMPARE(f.vm.restart(), Action::None);
        // Still one entry: the refused restart did not fall back to live playback.
        QCOMPARE(f.played.size(), 1);
    }

    void keysAndClock() {
        Fixture f;
        QVERIFY(f.vm.keyPressed(Qt::Key_Right));
        QCOMPARE(f.focus(), "0@780");
        QVERIFY(!f.vm.keyPressed(Qt::Key_Up)); // the first row hands Up to the day strip
        QVERIFY(!f.vm.keyPressed(Qt::Key_A));
        // 13:05: the programme focused is on air now.
        f.now = day0 + 13 * H + 5 * M;
        // The view model takes up the new time here; assigning the fixture's clock alone does not
        // tell it.
        f.vm.tick();
        // 13:05 is 785 minutes, or 26 1/6 columns.
        QCOMPARE(f.vm.nowX(), (26 + 1.0 / 6) * 200);
        // The focus has stayed on the 13:00 programme, for which Enter did nothing while the clock
        // read 12:10.
        QCOMPARE(f.vm.activate(), Action::PlayLive);
        // A click on a block of the second row.
        f.vm.focusAt(1, day0 + 14 * H);
        // 14:00 is exactly where one programme ends and the next begins, and the starting one is
        // focused: 840, not 750.
        QCOMPARE(f.focus(), "1@840");
    }
};

// No window or screen is needed here, so this uses the variant with a plain QCoreApplication,
// which also runs without a display.
QTEST_GUILESS_MAIN(TestGuideViewModel)
#include "tst_guideviewmodel.moc"
