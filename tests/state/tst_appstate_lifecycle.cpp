// SPDX-License-Identifier: GPL-3.0-or-later
// AppState in a real GUI application: the foreground signal of QGuiApplication reaches it without
// the window program wiring anything, and stops reaching it after dispose().
#include "stateharness.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtTest>

using namespace velmor;
using namespace velmor::test;
using namespace velmor::testing;

class tst_AppStateLifecycle : public QObject {
    Q_OBJECT
    BackendProcess backend_;

    // QGuiApplication's own signal, as the platform raises it on a change of state.
    static void announce(Qt::ApplicationState state) {
        QVERIFY(
            QMetaObject::invokeMethod(qApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, state)));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend_.start(), qPrintable(backend_.startError())); }

    void foregroundStartsAStaleSync() {
        Device device;
        auto state = device.boot(backend_.baseUrl());
        const QDateTime t0 = device.clock_;

        // The first activation of a real window, 20 minutes after the last sync.
        device.clock_ = t0.addSecs(20 * 60);
        QWindow window;
        window.resize(100, 100);
        window.show();
        window.requestActivate();
        QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
        QTRY_COMPARE(state->lastSync(), std::optional<QDateTime>(t0.addSecs(20 * 60)));

        // Going to the background does nothing; coming back after 16 minutes syncs again.
        device.clock_ = t0.addSecs(36 * 60);
        announce(Qt::ApplicationInactive);
        QTest::qWait(100);
        QCOMPARE(state->lastSync(), std::optional<QDateTime>(t0.addSecs(20 * 60)));
        announce(Qt::ApplicationActive);
        QTRY_COMPARE(state->lastSync(), std::optional<QDateTime>(t0.addSecs(36 * 60)));

        // After dispose the signal no longer reaches it.
        state->dispose();
        device.clock_ = t0.addSecs(60 * 60);
        announce(Qt::ApplicationActive);
        QTest::qWait(300);
        QCOMPARE(state->lastSync(), std::optional<QDateTime>(t0.addSecs(36 * 60)));
    }
};

QTEST_MAIN(tst_AppStateLifecycle)
#include "tst_appstate_lifecycle.moc"
