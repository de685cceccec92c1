// SPDX-License-Identifier: GPL-3.0-or-later
// The application's window requests when the launcher hosts its window in a native frame (Windows):
// every request goes to the registered window service, in the start order, and a close request
// from the frame runs the clean-up before the service destroys the window.
#include "apporientation.h"
#include "closeactions.h"
#include "windowservice.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace velmor::ui;

namespace {

class RecordingService final : public QObject, public velmor::platform::WindowService {
    Q_OBJECT
    Q_INTERFACES(velmor::platform::WindowService)
public:
    QStringList calls;
    QWindow* root = nullptr;
    bool fullScreen = false;
    std::function<void()> closeRequest;

    void attach(QWindow* w) override {
        root = w;
        calls << QStringLiteral("attach");
    }
    void restore() override { calls << QStringLiteral("restore"); }
    void resize(QSize s) override { calls << QStringLiteral("resize %1x%2").arg(s.width()).arg(s.height()); }
    void centre() override { calls << QStringLiteral("centre"); }
    void setMinimumSize(QSize s) override {
        calls << QStringLiteral("minimum %1x%2").arg(s.width()).arg(s.height());
    }
    void setTitle(const QString& t) override { calls << QStringLiteral("title ") + t; }
    void show() override { calls << QStringLiteral("show"); }
    void hide() override { calls << QStringLiteral("hide"); }
    bool isFullScreen() const override { return fullScreen; }
    void setFullScreen(bool on) override {
        fullScreen = on;
        calls << (on ? QStringLiteral("full screen") : QStringLiteral("windowed"));
    }
    void preventClose(std::function<void()> f) override {
        closeRequest = std::move(f);
        calls << QStringLiteral("prevent close");
    }
    void destroy() override { calls << QStringLiteral("destroy"); }
};

} // namespace

class TestHostedWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestsGoToTheService() {
        RecordingService service;
        velmor::platform::registerWindowService(&service);
        QCOMPARE(velmor::platform::windowService(), &service);

        AppOrientation* o = AppOrientation::instance();
        o->setCloseActionLimit(200);
        QQuickWindow window;
        o->detect();
        o->initDesktop(&window);
        QCOMPARE(service.root, &window);
        QCOMPARE(service.calls, (QStringList{"attach", "restore", "resize 1280x800", "centre",
                                             "minimum 900x600", "title Velmor", "show", "prevent close"}));
        // The window itself is the frame's business: the application did not show or size it.
        QVERIFY(!window.isVisible());
        QCOMPARE(window.minimumSize(), QSize(0, 0));

        // normal() outside full screen asks nothing; full screen and back go to the service.
        service.calls.clear();
        QSignalSpy changed(o, &AppOrientation::fullScreenChanged);
        o->normal();
        QVERIFY(service.calls.isEmpty());
        o->fullscreen();
        o->fullscreen();
        QVERIFY(o->fullScreen());
        o->normal();
        QVERIFY(!o->fullScreen());
        QCOMPARE(service.calls, (QStringList{"full screen", "windowed"}));
        QCOMPARE(changed.count(), 2);

        // Two close requests from the frame: one close, after the clean-up (one action hangs).
        service.calls.clear();
        velmor::test::CloseActions actions(o);
        QSignalSpy closed(o, &AppOrientation::closed);
        QVERIFY(service.closeRequest);
        service.closeRequest();
        service.closeRequest();
        QCOMPARE(service.calls, QStringList{"hide"});
        QVERIFY(closed.wait(3000));
        QTest::qWait(300);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(actions.cleaned, 1);
        QCOMPARE(service.calls, (QStringList{"hide", "destroy"}));
    }
};

QTEST_MAIN(TestHostedWindow)
#include "tst_hostedwindow.moc"
