// SPDX-License-Identifier: GPL-3.0-or-later
// The main window under a real window manager (openbox on Xvfb): start size, centring, title, the
// minimum size, full screen and back, and a close request that ends after the clean-up.
#include "apporientation.h"
#include "closeactions.h"

#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace velmor::ui;

class TestWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void displayModeAndClose() {
        AppOrientation* o = AppOrientation::instance();
        o->setCloseActionLimit(200);
        QQuickWindow window;
        o->detect();
        o->initDesktop(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.title(), QStringLiteral("Velmor"));
        QCOMPARE(window.size(), QSize(1280, 800));
        QCOMPARE(window.minimumSize(), QSize(900, 600));
        const QRect area = window.screen()->availableGeometry();
        QTRY_VERIFY(qAbs(window.geometry().center().x() - area.center().x()) <= 2);

        // The window manager keeps a resize above the minimum.
        window.resize(500, 300);
        QTest::qWait(300);
        QVERIFY2(window.width() >= 900 && window.height() >= 600,
                 qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));

        // normal() outside full screen asks nothing of the window.
        QSignalSpy visibility(&window, &QWindow::visibilityChanged);
        o->normal();
        QTest::qWait(100);
        QCOMPARE(visibility.count(), 0);
        o->fullscreen();
        QTRY_COMPARE(window.visibility(), QWindow::FullScreen);
        QVERIFY(o->fullScreen());
        o->normal();
        QTRY_COMPARE(window.visibility(), QWindow::Windowed);

        // Closing runs the clean-up: one hangs and is abandoned at its limit; one close for two requests.
        velmor::test::CloseActions actions(o);
        QSignalSpy closed(o, &AppOrientation::closed);
        window.close();
        window.close();
        QVERIFY(!window.isVisible());
        QVERIFY(closed.wait(3000));
        QTest::qWait(300);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(actions.cleaned, 1);
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
