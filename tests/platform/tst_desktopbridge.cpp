// SPDX-License-Identifier: GPL-3.0-or-later
// The media controls and the screen-saver hold wired to the live player: a real libmpv player on
// the loopback panel's channels in a real window, the desktop being dbus-send and a stand-in
// screen saver on a private session bus.
#include "desktopbridge.h"
#include "mpvplayer.h"
#include "mprisservice.h"
#include "playback.h"
#include "privatebus.h"
#include "testmedia.h"
#include "testpanel.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <clocale>

using namespace velmor;
using velmor::platform::MediaControls;
using velmor::test::TestPanel;

namespace {
// Checks when the program reports itself as playing and keeps the screen awake, first as plain
// rules and then with everything connected. The two rule tests call static functions of
// DesktopBridge and need no bus. The live test sends media commands over a private bus, reads the
// published properties back as text and counts the calls that reach the fake screen saver. Its
// steps build on each other, as later counts start from earlier ones. The limit below is in
// milliseconds and covers the slow waits, such as the first picture and the player's shutdown.
constexpr int patience = 20000;
}

class TestDesktopBridge : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateBus> bus_;
    // Channel addresses are built from its base URL, so channels are made after initTestCase() has
    // called listen().
    TestPanel panel_;

    // The id "x1" and the title "Kanal 1" both follow from the stream number, which lets the live
    // test recognise a channel by its id in the player and by its title on the bus.
    Ptr<Channel> channel(qint64 streamId) const {
        return std::make_shared<const Channel>(
            QStringLiteral("x%1").arg(streamId), streamId, QStringLiteral("Kanal %1").arg(streamId),
            std::optional<QString>(), QStringLiteral("1"),
            QStringLiteral("%1/live/user/pass/%2.m3u8").arg(panel_.baseUrl()).arg(streamId), streamId);
    }
    // Puts the service name and object path in front of the arguments. The result is a null string
    // when dbus-send failed or timed out.
    QString dbusSend(const QStringList& args) {
        return bus_->send(QStringList{QStringLiteral("--dest=") + platform::MprisService::serviceName,
                                      platform::MprisService::objectPath} +
                          args);
    }
    // For commands without arguments. A successful call still prints a reply header, so a result
    // that is not null means the service answered, not that the player has already acted.
    QString call(const QString& method) { return dbusSend({QStringLiteral("org.mpris.MediaPlayer2.Player.") + method}); }
    // Returns the printed reply, type names included. Strings appear in quotes there, which is why
    // status checks look for "Stopped" with its quotes.
    QString get(const QString& name) {
        return dbusSend({QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                         QStringLiteral("string:org.mpris.MediaPlayer2.Player"), QStringLiteral("string:") + name});
    }

private Q_SLOTS:
    void initTestCase() {
        // libmpv needs the C number format. The application object, which takes the locale from
        // the environment on Unix, already exists at this point, so the setting is not overwritten
        // by it.
        std::setlocale(LC_NUMERIC, "C");
        QString why;
        const auto media = velmor::test::TestMedia::folder(&why);
        // A failure in this function makes Qt Test skip the test functions, so the live test never
        // starts without its media.
        QVERIFY2(media, qPrintable(why));
        panel_.serveMedia(*media);
        panel_.serveAnyStream();
        QVERIFY(panel_.listen());
    }

    void screenHoldRule_data() {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("visibility");
        QTest::addColumn<bool>("held");
        QTest::newRow("playing in a window") << true << true << int(QWindow::Windowed) << true;
        QTest::newRow("playing full screen") << true << true << int(QWindow::FullScreen) << true;
        // Full screen alone is no reason to hold: a paused film lets the screen saver come.
        QTest::newRow("paused") << false << true << int(QWindow::FullScreen) << false;
        QTest::newRow("no picture yet") << true << false << int(QWindow::Windowed) << false;
        QTest::newRow("minimised") << true << true << int(QWindow::Minimized) << false;
        QTest::newRow("window hidden") << true << true << int(QWindow::Hidden) << false;
    }
    void screenHoldRule() {
        QFETCH(bool, playing);
        QFETCH(bool, picture);
        QFETCH(int, visibility);
        QFETCH(bool, held);
        QCOMPARE(ui::DesktopBridge::holdsScreen(playing, picture, QWindow::Visibility(visibility)), held);
    }

    void statusRule() {
        QCOMPARE(ui::DesktopBridge::statusFor(false, false), MediaControls::Status::stopped);
        // With nothing current the paused flag must not matter: both combinations give stopped.
        QCOMPARE(ui::DesktopBridge::statusFor(false, true), MediaControls::Status::stopped);
        QCOMPARE(ui::DesktopBridge::statusFor(true, false), MediaControls::Status::playing);
        QCOMPARE(ui::DesktopBridge::statusFor(true, true), MediaControls::Status::paused);
    }

    void liveChannelOnTheDesktop() {
        // The bus is created here and not in initTestCase(), so the rule tests still run where
        // dbus-daemon is not installed.
        bus_ = std::make_unique<PrivateBus>();
        if (!bus_->skipReason().isEmpty()) QSKIP(qPrintable(bus_->skipReason()));
        // The program's session bus is the private one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toUtf8());
        // The fake desktop gets a named connection of its own, apart from the one the program
        // opens through the session bus address.
        QDBusConnection desktop = bus_->connect(QStringLiteral("desktop"));
        FakeScreenSaver saver;
        // The object is registered before the service name, so a caller that sees the name also
        // finds the object behind it.
        QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

        QQuickWindow window;
        window.resize(320, 180);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Locals are destroyed in reverse order: playback first, then this owner, then the window.
        QObject owner;
        ui::DesktopBridge::install(&window, &owner);
        QVERIFY(ui::DesktopBridge::instance());
        Playback::Options options;
        options.startLimit = std::chrono::seconds(10);
        Playback playback(nullptr, options);
        ui::DesktopBridge::watchLive(&playback);
        QVERIFY(get(QStringLiteral("PlaybackStatus")).contains(QLatin1String("\"Stopped\"")));

        // The result is kept but not awaited; progress is observed by polling the player. Channel
        // 1 opens a list of three, so there is a next one to step to.
        auto t = playback.play(channel(1), Playback::Channels{channel(1), channel(2), channel(3)});
        Q_UNUSED(t);
        // A width above 0 means a picture has arrived, which the hold requires besides playing.
        QTRY_VERIFY_WITH_TIMEOUT(playback.player()->videoWidth() > 0, patience);
        QTRY_COMPARE(saver.holds(), 1);
        QVERIFY(get(QStringLiteral("PlaybackStatus")).contains(QLatin1String("\"Playing\"")));
        QVERIFY(get(QStringLiteral("Metadata")).contains(QLatin1String("Kanal 1")));
        QVERIFY(get(QStringLiteral("CanGoNext")).contains(QLatin1String("true")));

        // The media keys step through the list.
        QVERIFY(!call(QStringLiteral("Next")).isNull());
        QTRY_COMPARE(playback.currentId(), QStringLiteral("x2"));
        QTRY_VERIFY(get(QStringLiteral("Metadata")).contains(QLatin1String("Kanal 2")));
        QVERIFY(!call(QStringLiteral("Previous")).isNull());
        QTRY_COMPARE(playback.currentId(), QStringLiteral("x1"));
        QTRY_VERIFY_WITH_TIMEOUT(playback.player()->videoWidth() > 0, patience);
        // Changing channels kept the one hold.
        QCOMPARE(saver.holds(), 1);
        // Letting go and holding again during the change would show up as one release and a second
        // hold.
        QCOMPARE(saver.releases(), 0);

        // Pause lets the screen saver come; play holds it off again.
        QVERIFY(!call(QStringLiteral("PlayPause")).isNull());
        QTRY_VERIFY(playback.player()->paused());
        // Equal counts mean that no hold is open; here one of each.
        QTRY_COMPARE(saver.releases(), saver.holds());
        QVERIFY(get(QStringLiteral("PlaybackStatus")).contains(QLatin1String("\"Paused\"")));
        // The later steps count from this value, 1: playing again makes it 2, showing the window
        // 3, and the last channel 4.
        const int holds = saver.holds();
        QVERIFY(!call(QStringLiteral("Play")).isNull());
        QTRY_VERIFY(!playback.player()->paused());
        QTRY_COMPARE(saver.holds(), holds + 1);

        // The window goes away (hidden, as when minimised): the hold goes.
        window.hide();
        // Playback goes on while the window is hidden, so visibility alone ends the hold.
        QTRY_COMPARE(saver.releases(), saver.holds());
        window.show();
        QTRY_COMPARE(saver.holds(), holds + 2);

        // Stop from the desktop.
        QVERIFY(!call(QStringLiteral("Stop")).isNull());
        QTRY_VERIFY(!playback.current());
        QTRY_COMPARE(saver.releases(), saver.holds());
        QTRY_VERIFY(get(QStringLiteral("PlaybackStatus")).contains(QLatin1String("\"Stopped\"")));

        // The window closes while a channel plays: the hold goes with it.
        auto again = playback.play(channel(3));
        Q_UNUSED(again);
        // The channel has to load from the start again, hence the longer limit than for resuming.
        QTRY_VERIFY_WITH_TIMEOUT(saver.holds() == holds + 3, patience);
        ui::DesktopBridge::instance()->close();
        QTRY_COMPARE(saver.releases(), saver.holds());
        // The player has to be let go first; the next line then waits for the mpv shutdowns to
        // finish before the test ends.
        playback.dispose();
        QVERIFY(MpvCore::waitForShutdowns(patience));
    }
};

// A full GUI application is needed because the live test opens a QQuickWindow.
QTEST_MAIN(TestDesktopBridge)
#include "tst_desktopbridge.moc"
