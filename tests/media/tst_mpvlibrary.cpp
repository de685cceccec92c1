// SPDX-License-Identifier: GPL-3.0-or-later
#include "mpvlibrary.h"
#include "mpvplayer.h"

#include <QFile>
#include <QTest>
#include <clocale>

using namespace velmor;

namespace {
bool libmpvMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libmpv.so");
}
} // namespace

// libmpv is opened by the first player, or ahead of it on request, not when the program starts. Each
// case runs in a process of its own (see CMakeLists.txt): the library stays open once opened.
class TestMpvLibrary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensWithTheFirstPlayer() {
        std::setlocale(LC_NUMERIC, "C");
        QVERIFY(!libmpvMapped());
        MpvPlayer first;
        QVERIFY(libmpvMapped());
        // Created and initialised through the library opened just now.
        QVERIFY(first.handle());
        QVERIFY2(first.error().isEmpty(), qPrintable(first.error()));
        // A second player uses the library already open.
        MpvPlayer second;
        QVERIFY(second.handle());
        QVERIFY(second.handle() != first.handle());
        first.dispose();
        second.dispose();
        QVERIFY(MpvCore::waitForShutdowns(20000));
    }

    void preloadOpensItWithoutAPlayer() {
        std::setlocale(LC_NUMERIC, "C");
        QVERIFY(!libmpvMapped());
        preloadMpv();
        preloadMpv();
        QTRY_VERIFY_WITH_TIMEOUT(libmpvMapped(), 20000);
        MpvPlayer player;
        QVERIFY(player.handle());
        QVERIFY2(player.error().isEmpty(), qPrintable(player.error()));
        player.dispose();
        QVERIFY(MpvCore::waitForShutdowns(20000));
    }
};

QTEST_GUILESS_MAIN(TestMpvLibrary)
#include "tst_mpvlibrary.moc"
