// SPDX-License-Identifier: GPL-3.0-or-later
// One holder per data folder: the lock, the hand-over of a later start's arguments, the folder
// taken once its holder is gone, and the tool's wait.
#include "instancelock.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace velmor;

class TestInstanceLock : public QObject {
    Q_OBJECT
    QTemporaryDir tmp_;
    int n_ = 0;
    QString freshDir() { return tmp_.filePath(QStringLiteral("d%1/Velmor").arg(++n_)); }

private Q_SLOTS:
    void secondStartHandsItsArgumentsOver() {
        const QString dir = freshDir();
        InstanceLock first(dir);
        QVERIFY(first.acquire());
        QVERIFY(QFileInfo::exists(InstanceLock::lockPath(dir)));
        QSignalSpy received(&first, &InstanceLock::argumentsReceived);
        InstanceLock second(dir);
        QVERIFY(!second.acquire());
        QSignalSpy handed(&second, &InstanceLock::handedOver);
        QSignalSpy taken(&second, &InstanceLock::acquiredLater);
        const QStringList arguments{QStringLiteral("--data-dir"), dir, QStringLiteral("Ev listesi ç.m3u")};
        second.handOver(arguments);
        QVERIFY(handed.wait(5000));
        QCOMPARE(handed.first().first().toBool(), true);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toStringList(), arguments);
        QCOMPARE(taken.count(), 0);
        QVERIFY(!second.held());
    }

    // The holder goes while the later start waits: the folder is taken instead.
    void folderFreedMeanwhileIsTaken() {
        const QString dir = freshDir();
        auto first = std::make_unique<InstanceLock>(dir);
        QVERIFY(first->acquire());
        InstanceLock second(dir);
        QSignalSpy handed(&second, &InstanceLock::handedOver);
        QSignalSpy taken(&second, &InstanceLock::acquiredLater);
        // A holder that takes no hand-overs (a tool), then lets go.
        first.reset();
        auto tool = std::make_unique<InstanceLock>(dir);
        QVERIFY(tool->lockOnly(0));
        second.handOver({QStringLiteral("x")}, 5000);
        QTest::qWait(300);
        QCOMPARE(handed.count() + taken.count(), 0); // still trying
        tool.reset();
        QVERIFY(taken.wait(5000));
        QVERIFY(second.held());
        QCOMPARE(handed.count(), 0);
    }

    // A holder that is closing answers no more: the later start waits for the folder and takes it.
    void closingHolderTakesNoHandOver() {
        const QString dir = freshDir();
        auto first = std::make_unique<InstanceLock>(dir);
        QVERIFY(first->acquire());
        QSignalSpy received(first.get(), &InstanceLock::argumentsReceived);
        first->stopListening();
        InstanceLock second(dir);
        QSignalSpy handed(&second, &InstanceLock::handedOver);
        QSignalSpy taken(&second, &InstanceLock::acquiredLater);
        second.handOver({QStringLiteral("x")}, 5000);
        QTest::qWait(300);
        QCOMPARE(received.count(), 0);
        first.reset();
        QVERIFY(taken.wait(5000));
        QCOMPARE(handed.count(), 0);
    }

    void nobodyAnsweringEndsTheHandOver() {
        const QString dir = freshDir();
        InstanceLock tool(dir);
        QVERIFY(tool.lockOnly(0));
        InstanceLock second(dir);
        QSignalSpy handed(&second, &InstanceLock::handedOver);
        second.handOver({}, 500);
        QVERIFY(handed.wait(5000));
        QCOMPARE(handed.first().first().toBool(), false);
        QVERIFY(!second.held());
    }

    void toolWaitsForTheFolder() {
        const QString dir = freshDir();
        InstanceLock player(dir);
        QVERIFY(player.acquire());
        InstanceLock tool(dir);
        QVERIFY(!tool.lockOnly(200));
    }
};

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
