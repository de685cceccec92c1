// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist list model applies each new list in place: the row signals a view sees, and the
// rows it reads afterwards.
#include "playlistlistmodel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace velmor;

namespace {

// "1:Ev,2:Yazlık" → playlists with those ids and names.
QList<PlaylistSource> listOf(const QString& text) {
    // An empty text gives an empty list, because the split skips empty parts; the cases that start
    // or end without playlists rely on this. A comma separates items, so a name cannot hold one.
    QList<PlaylistSource> out;
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
        PlaylistSource p;
        p.id = item.section(u':', 0, 0).toLongLong();
        // Takes everything after the first colon, so a name may itself contain colons.
        p.name = item.section(u':', 1);
        p.url = QStringLiteral("http://host.invalid/%1.m3u").arg(p.id);
        // Every playlist carries this password, so that rolesAndLookups can search for it in what
        // the model gives out.
        p.password = QStringLiteral("gizli");
        out.append(p);
    }
    return out;
}

// The model's rows as the same notation, the active one marked with "*".
QString rowsOf(const PlaylistListModel& m) {
    // Reads through index() and data() as a view does, so a row left with an old name or star
    // shows up in the result.
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i) {
        const QModelIndex ix = m.index(i);
        out << m.data(ix, PlaylistListModel::IdRole).toString() + u':' +
                   m.data(ix, PlaylistListModel::NameRole).toString() +
                   (m.data(ix, PlaylistListModel::ActiveRole).toBool() ? QStringLiteral("*") : QString());
    }
    return out.join(u',');
}

} // namespace

class tst_PlaylistListModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In "signals", "+n" is an insertion at row n, "-n" a removal, "a>b" a move and "~n" a data
    // change, separated by spaces in the order they arrive. The comparison is on the whole string,
    // so order and number of signals both count.
    void sync_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<qint64>("fromActive");
        QTest::addColumn<QString>("to");
        QTest::addColumn<qint64>("toActive"); // 0: none
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("signals");
        QTest::newRow("first playlist") << "" << qint64(0) << "1:Ev" << qint64(1) << "1:Ev*"
                                        << "+0";
        QTest::newRow("appended") << "1:Ev" << qint64(1) << "1:Ev,2:Yaz" << qint64(1) << "1:Ev*,2:Yaz"
                                  << "+1";
        // The active mark leaves row 0 and reaches row 1, so both rows must report a change
        // although ids and names stay the same.
        QTest::newRow("selected another")
            << "1:Ev,2:Yaz" << qint64(1) << "1:Ev,2:Yaz" << qint64(2) << "1:Ev,2:Yaz*"
            << "~0 ~1";
        QTest::newRow("renamed") << "1:Ev,2:Yaz" << qint64(1) << "1:Ev,2:Yazlık" << qint64(1)
                                 << "1:Ev*,2:Yazlık"
                                 << "~1";
        QTest::newRow("middle deleted") << "1:A,2:B,3:C" << qint64(2) << "1:A,3:C" << qint64(0) << "1:A,3:C"
                                        << "-1";
        QTest::newRow("only one deleted") << "1:A" << qint64(1) << "" << qint64(0) << ""
                                          << "-0";
        // Id 3 goes from row 2 to row 0 in a single move; the two rows it passes report nothing.
        QTest::newRow("moved up") << "1:A,2:B,3:C" << qint64(3) << "3:C,1:A,2:B" << qint64(3)
                                  << "3:C*,1:A,2:B"
                                  << "2>0";
        // Removals run from the end, so row 1 goes before row 0, and the new rows are then
        // inserted in ascending order.
        QTest::newRow("replaced wholesale") << "1:A,2:B" << qint64(0) << "5:E,6:F" << qint64(6) << "5:E,6:F*"
                                            << "-1 -0 +0 +1";
        QTest::newRow("unchanged") << "1:A,2:B" << qint64(1) << "1:A,2:B" << qint64(1) << "1:A*,2:B"
                                   << "";
    }
    void sync() {
        QFETCH(QString, from);
        QFETCH(qint64, fromActive);
        QFETCH(QString, to);
        QFETCH(qint64, toActive);
        QFETCH(QString, expected);
        // "signals" works as a variable name only when Qt's lower-case keyword macros are switched
        // off; the class uses Q_SLOTS for the same reason.
        QFETCH(QString, signals);
        const auto active = [](qint64 id) { return id ? std::optional<qint64>(id) : std::nullopt; };

        PlaylistListModel model(nullptr);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Fills the starting state before the recorders below are connected, so its insertions do
        // not appear in "seen".
        model.sync(listOf(from), active(fromActive));
        QStringList seen;
        // A signal that covers several rows gets "..." appended. No expected string contains that,
        // so rows must come and go one at a time.
        connect(&model, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex&, int a, int b) {
            seen << QStringLiteral("+%1").arg(a) + (a == b ? "" : "...");
        });
        connect(&model, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex&, int a, int b) {
            seen << QStringLiteral("-%1").arg(a) + (a == b ? "" : "...");
        });
        connect(&model, &QAbstractItemModel::rowsMoved, this,
                [&](const QModelIndex&, int a, int, const QModelIndex&, int to) {
                    seen << QStringLiteral("%1>%2").arg(a).arg(to);
                });
        // Only the first row of the range is recorded: one signal for rows 0 to 1 would read "~0"
        // and fail against "~0 ~1".
        connect(
            &model, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex& a, const QModelIndex&) { seen << QStringLiteral("~%1").arg(a.row()); });
        // No case expects "reset", so a model that rebuilds itself instead of applying the
        // difference fails here.
        connect(&model, &QAbstractItemModel::modelReset, this, [&] { seen << QStringLiteral("reset"); });

        model.sync(listOf(to), active(toActive));
        QCOMPARE(rowsOf(model), expected);
        QCOMPARE(seen.join(u' '), signals);
        QCOMPARE(model.count(), model.rowCount());
    }

    void rolesAndLookups() {
        PlaylistListModel model(nullptr);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<PlaylistSource> list = listOf("7:Panel,9:Liste");
        list[0].type = SourceType::xtream;
        list[0].username = QStringLiteral("ali");
        model.sync(list, 9);
        const QHash<int, QByteArray> roles = model.roleNames();
        QVERIFY(!roles.values().contains("password"));
        QCOMPARE(model.rowOf(9), 1);
        QCOMPARE(model.rowOf(8), -1);
        const QModelIndex first = model.index(0);
        QCOMPARE(model.data(first, PlaylistListModel::TypeRole).toString(), QStringLiteral("xtream"));
        QCOMPARE(model.data(first, PlaylistListModel::UsernameRole).toString(), QStringLiteral("ali"));
        // The second playlist has no username set, and its role must read as a null value.
        QVERIFY(model.data(model.index(1), PlaylistListModel::UsernameRole).isNull());
        QCOMPARE(model.data(first, Qt::DisplayRole).toString(), QStringLiteral("Panel"));
        // Tries every role the model announces, so a role added later that returns the password is
        // caught too.
        for (int role : roles.keys())
            QVERIFY(model.data(first, role).toString() != QStringLiteral("gizli"));
    }
};

QTEST_GUILESS_MAIN(tst_PlaylistListModel)
#include "tst_playlistlistmodel.moc"
