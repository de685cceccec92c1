// SPDX-License-Identifier: GPL-3.0-or-later
// The media controls and the screen-saver hold on a private session bus: the desktop's side is
// dbus-send (a real outside client) and, for the hold, stand-ins for the portal and the screen
// saver registered on the same bus.
#include "mediacontrols.h"
#include "mprisservice.h"
#include "privatebus.h"
#include "screensaverinhibitor.h"
#include "sessionbus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>

using velmor::platform::MediaControls;
using velmor::platform::MprisService;
using velmor::platform::ScreenSaverInhibitor;
using velmor::platform::SessionBus;

// The object behind the handles FakePortal returns. A single instance is registered under each new
// path, so Close() does not tell which request was closed, only that one was, and when in relation
// to the other calls.
class FakeRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    // Borrowed from the FakePortal that owns this request. Close() dereferences it unchecked, so
    // it has to be set before the object is put on a bus.
    QStringList* calls = nullptr;
public Q_SLOTS:
    void Close() { *calls << QStringLiteral("Close"); }
};

// What the desktop portal sees: each hold is a request object, closed to release it.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    // QDBusConnection is a handle to a shared connection, so this copy exports the request objects
    // on the connection the portal itself was exported on.
    QDBusConnection bus;
    // Holds and releases go into this one list in order of arrival, so a test can compare their
    // sequence and not just their numbers.
    QStringList calls;
    int n = 0;
    FakeRequest request;
    explicit FakePortal(QDBusConnection b)
        : bus(std::move(b)) {
        request.calls = &calls;
    }
public Q_SLOTS:
    // The C++ signature is what the bus sees: a string, an unsigned integer and a
    // string-to-variant map in, an object path out. A call with flags 8 and reason "x" is logged
    // as "Inhibit 8 x".
    QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options) {
        Q_UNUSED(window);
        calls << QStringLiteral("Inhibit %1 %2").arg(flags).arg(options.value(QStringLiteral("reason")).toString());
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/t/%1").arg(++n);
        // registerObject() refuses a path that is already occupied, so the path is cleared first;
        // where nothing is registered this does nothing.
        bus.unregisterObject(path);
        // Done before the path is returned, so that a caller who closes the request as soon as the
        // reply arrives finds an object there.
        bus.registerObject(path, &request, QDBusConnection::ExportAllSlots);
        return QDBusObjectPath(path);
    }
};

// The service under test, the watcher and the fake desktop each get a connection of their own to
// one private bus, so they meet as separate peers although they share a process and its event
// loop. Well-known names are claimed again by later tests, so each test has to give back what it
// took.
class TestDesktopBus : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateBus> bus_;
    // Grows across all test functions and is never reset: fresh() asks for c1, then c2, and no
    // connection name is used twice.
    int connections_ = 0;

    QDBusConnection fresh() { return bus_->connect(QStringLiteral("c%1").arg(++connections_)); }

    QString dbusSend(const QStringList& args) { return bus_->send(args); }
    // dbus-send takes the first two arguments that are not options as object path and method, and
    // the rest as typed contents such as string:Volume, so this order is fixed. The tests read a
    // null result as a failed call.
    QString mpris(const QString& method, const QStringList& args = {}) {
        return dbusSend(QStringList{QStringLiteral("--dest=") + MprisService::serviceName,
                                    MprisService::objectPath, method} +
                        args);
    }
    // Gives back the text dbus-send printed, not a parsed value. That is why callers search it for
    // fragments in that tool's notation, such as "boolean false" or "double 0.8".
    QString getProperty(const QString& name) {
        return mpris(QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                     {QStringLiteral("string:org.mpris.MediaPlayer2.Player"), QStringLiteral("string:") + name});
    }

private Q_SLOTS:
    void initTestCase() {
        bus_ = std::make_unique<PrivateBus>();
        // A skip inside initTestCase() skips the whole class, so no test has to ask again whether
        // there is a bus or a dbus-send.
        if (!bus_->skipReason().isEmpty()) QSKIP(qPrintable(bus_->skipReason()));
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty()) QSKIP("dbus-send is not installed");
    }

    void mprisTurnsCallsIntoRequests_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("action");
        using A = MediaControls::Action;
        QTest::newRow("play") << "Play" << int(A::play);
        QTest::newRow("pause") << "Pause" << int(A::pause);
        QTest::newRow("play-pause") << "PlayPause" << int(A::playPause);
        QTest::newRow("stop") << "Stop" << int(A::stop);
        QTest::newRow("next") << "Next" << int(A::next);
        QTest::newRow("previous") << "Previous" << int(A::previous);
    }
    void mprisTurnsCallsIntoRequests() {
        QFETCH(QString, method);
        QFETCH(int, action);
        // Declared before the service, which is given a pointer to it, and therefore destroyed
        // after it.
        MediaControls controls;
        std::unique_ptr<MprisService> service(MprisService::start(&controls, fresh()));
        QVERIFY(service);
        QCOMPARE(service->registeredName(), MprisService::serviceName);
        QSignalSpy requests(&controls, &MediaControls::requested);
        QVERIFY(!mpris(QStringLiteral("org.mpris.MediaPlayer2.Player.") + method).isNull());
        // Compared without waiting: the request must have been emitted by the time the outside
        // call returned. One call must give exactly one request, or a single "Next" could skip two
        // channels.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(int(requests.at(0).at(0).value<MediaControls::Action>()), action);
    }

    void mprisShowsTheStateAndAnnouncesChanges() {
        MediaControls controls;
        std::unique_ptr<MprisService> service(MprisService::start(&controls, fresh()));
        QVERIFY(service);
        QVERIFY(getProperty(QStringLiteral("PlaybackStatus")).contains(QLatin1String("\"Stopped\"")));
        QVERIFY(getProperty(QStringLiteral("CanGoNext")).contains(QLatin1String("boolean false")));

        // A watcher, as a desktop widget is: it learns from PropertiesChanged alone.
        QDBusConnection w = fresh();
        // Subscribed before the setters below run, because the bus does not replay signals to late
        // listeners. The slot is named by a string, so a mismatch shows only in the returned bool.
        QVERIFY(w.connect(MprisService::serviceName, MprisService::objectPath,
                          QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                          this, SLOT(onPropertiesChanged(QDBusMessage))));
        changes_.clear();

        controls.setCanStep(true, true);
        controls.setMetadata({.trackId = QStringLiteral("live/ch-7"),
                              .title = QStringLiteral("Kanal 7 HD"),
                              .subtitle = QStringLiteral("Akşam Haberleri"),
                              .artUrl = QStringLiteral("file:///tmp/art/ch7.png")});
        controls.setStatus(MediaControls::Status::playing);
        // Three setters, so at least three announcements; a change spread over more signals passes
        // too. The retry loop turns the event loop, without which the slot in this thread would
        // never be called.
        QTRY_VERIFY(changes_.size() >= 3);

        // Merged in order of arrival, a later value replacing an earlier one under the same key.
        // The checks then look at the final state and do not depend on which signal carried which
        // property.
        QVariantMap all;
        for (const QDBusMessage& m : std::as_const(changes_)) {
            QCOMPARE(m.arguments().at(0).toString(), QStringLiteral("org.mpris.MediaPlayer2.Player"));
            // A map inside a D-Bus message arrives still marshalled in its variant, so qdbus_cast
            // has to unpack it; the metadata map nested in it needs the same again.
            const QVariantMap values = qdbus_cast<QVariantMap>(m.arguments().at(1));
            all.insert(values);
        }
        QCOMPARE(all.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        QCOMPARE(all.value(QStringLiteral("CanGoNext")).toBool(), true);
        const QVariantMap meta = qdbus_cast<QVariantMap>(all.value(QStringLiteral("Metadata")));
        QCOMPARE(meta.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Kanal 7 HD"));
        // MPRIS defines the artist as a list of strings, so the one subtitle comes back as a list
        // of one.
        QCOMPARE(meta.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("Akşam Haberleri")});
        QCOMPARE(meta.value(QStringLiteral("mpris:artUrl")).toString(), QStringLiteral("file:///tmp/art/ch7.png"));
        // An element of a D-Bus object path may hold only letters, digits and underscores. Both
        // the slash and the hyphen of "live/ch-7" therefore turn into underscores.
        QCOMPARE(qdbus_cast<QDBusObjectPath>(meta.value(QStringLiteral("mpris:trackid"))).path(),
                 QStringLiteral("/org/velmor/track/live_ch_7"));

        // And an outside client reads the same through Get.
        const QString read = getProperty(QStringLiteral("Metadata"));
        QVERIFY2(read.contains(QLatin1String("object path \"/org/velmor/track/live_ch_7\"")), qPrintable(read));
        QVERIFY2(read.contains(QStringLiteral("Kanal 7 HD")), qPrintable(read));
        QVERIFY(getProperty(QStringLiteral("PlaybackStatus")).contains(QLatin1String("\"Playing\"")));
    }

    void mprisVolumeIsAskedFor() {
        MediaControls controls;
        // Set before the service starts, so the read below shows that it serves state that was
        // already there and not just later changes.
        controls.setVolume(0.8);
        std::unique_ptr<MprisService> service(MprisService::start(&controls, fresh()));
        QVERIFY(service);
        QVERIFY(getProperty(QStringLiteral("Volume")).contains(QLatin1String("double 0.8")));
        QSignalSpy asked(&controls, &MediaControls::volumeRequested);
        // Properties.Set takes the interface, the property name and a variant. The 1.7 lies above
        // the range on purpose: the request must carry 1.0.
        QVERIFY(!mpris(QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                       {QStringLiteral("string:org.mpris.MediaPlayer2.Player"), QStringLiteral("string:Volume"),
                        QStringLiteral("variant:double:1.7")})
                     .isNull());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(0).toDouble(), 1.0); // bounded
    }

    void secondInstanceTakesItsOwnName() {
        MediaControls a, b;
        std::unique_ptr<MprisService> first(MprisService::start(&a, fresh()));
        // A bus name is owned by a connection, so the second service gets another one and stands
        // for a second running program.
        std::unique_ptr<MprisService> second(MprisService::start(&b, fresh()));
        QVERIFY(first && second);
        QCOMPARE(first->registeredName(), MprisService::serviceName);
        QVERIFY(second->registeredName().startsWith(MprisService::serviceName + QStringLiteral(".instance")));
        first.reset();
        // Its name is given back.
        QVERIFY(!dbusSend({QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                           QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                           QStringLiteral("string:") + MprisService::serviceName})
                     .contains(QLatin1String("true")));
    }

    // Without a bus nothing is tried and nothing is said.
    void withoutABusNothingHappens() {
        // From here to the end of this function any logged warning is a failure, which is how
        // "nothing is said" is checked.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        // A session bus is usually found through this variable or through a socket in the runtime
        // folder, so both are taken away before address() is asked.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", QByteArray("/nonexistent-velmor"));
        QVERIFY(SessionBus::address().isEmpty());
        QVERIFY(!SessionBus::connect());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        qputenv("XDG_RUNTIME_DIR", runtime);

        MediaControls controls;
        // A QDBusConnection made from a name nobody connected is a valid object that is not
        // connected; start() must answer it with null.
        QVERIFY(!MprisService::start(&controls, QDBusConnection(QStringLiteral("nobody"))));
        ScreenSaverInhibitor inhibitor(std::nullopt);
        inhibitor.setHeld(true);
        // held() is what the program asked for, inhibiting() what the desktop granted. Without a
        // bus the first still follows setHeld() while the second stays false.
        QVERIFY(inhibitor.held());
        QVERIFY(!inhibitor.inhibiting());
        inhibitor.setHeld(false);
    }

    void holdTakesTheWayThatAnswers_data() {
        QTest::addColumn<bool>("portal");
        QTest::addColumn<bool>("saver");
        QTest::addColumn<int>("route");
        using R = ScreenSaverInhibitor::Route;
        // With both services present the portal must win, and the body then checks that the screen
        // saver was not called at all.
        QTest::newRow("portal first") << true << true << int(R::portal);
        QTest::newRow("screen saver without portal") << false << true << int(R::screenSaver);
        QTest::newRow("neither") << false << false << int(R::none);
    }
    void holdTakesTheWayThatAnswers() {
        QFETCH(bool, portal);
        QFETCH(bool, saver);
        QFETCH(int, route);
        QDBusConnection desktop = fresh();
        FakePortal fakePortal(desktop);
        FakeScreenSaver fakeSaver;
        const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");
        const QString saverName = QStringLiteral("org.freedesktop.ScreenSaver");
        if (portal) {
            // The object is exported before the name is claimed, so whoever sees the name can
            // already call the object.
            QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &fakePortal,
                                           QDBusConnection::ExportAllSlots));
            QVERIFY(desktop.registerService(portalName));
        }
        if (saver) {
            QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &fakeSaver,
                                           QDBusConnection::ExportAllSlots));
            QVERIFY(desktop.registerService(saverName));
        }

        {
            // Lives in a scope of its own, so that it is destroyed while the fakes are still on
            // the bus and can record the last release.
            ScreenSaverInhibitor inhibitor(fresh());
            QSignalSpy changes(&inhibitor, &ScreenSaverInhibitor::inhibitingChanged);
            inhibitor.setHeld(true);
            if (route == int(ScreenSaverInhibitor::Route::none)) {
                // That nothing happens cannot be waited for as a condition, so a late answer gets
                // this much time to show up before the checks.
                QTest::qWait(300);
                QVERIFY(!inhibitor.inhibiting());
                QCOMPARE(changes.size(), 0);
            } else {
                QTRY_VERIFY(inhibitor.inhibiting());
                QCOMPARE(int(inhibitor.route()), route);
                // Paused: released; playing again: held again, once.
                inhibitor.setHeld(false);
                // A release shows at once, whereas a new hold shows only when the desktop has
                // answered; hence the retry below and none here.
                QVERIFY(!inhibitor.inhibiting());
                inhibitor.setHeld(true);
                QTRY_VERIFY(inhibitor.inhibiting());
            }
            // The program ends while it plays: the hold goes with it.
        }
        const QString reason = ScreenSaverInhibitor::reason;
        if (route == int(ScreenSaverInhibitor::Route::portal)) {
            // Two holds and two releases, the last from the destructor. The retry is needed
            // because that last call may still be on its way when the inhibitor is gone.
            QTRY_COMPARE(fakePortal.calls, (QStringList{QStringLiteral("Inhibit 8 ") + reason, QStringLiteral("Close"),
                                                        QStringLiteral("Inhibit 8 ") + reason,
                                                        QStringLiteral("Close")}));
            QVERIFY(fakeSaver.calls.isEmpty());
        } else if (route == int(ScreenSaverInhibitor::Route::screenSaver)) {
            // Each release has to name the hold it ends: 42 for the first, 43 for the second.
            QTRY_COMPARE(fakeSaver.calls,
                         (QStringList{QStringLiteral("Inhibit Velmor ") + reason, QStringLiteral("UnInhibit 42"),
                                      QStringLiteral("Inhibit Velmor ") + reason, QStringLiteral("UnInhibit 43")}));
        } else {
            QVERIFY(fakeSaver.calls.isEmpty() && fakePortal.calls.isEmpty());
        }
        // The next row claims the same names over another connection, so they are given back here.
        if (portal) desktop.unregisterService(portalName);
        if (saver) desktop.unregisterService(saverName);
    }

    // A pause that comes before the desktop has answered the hold still releases it.
    void releaseBeforeTheAnswerStillReleases() {
        QDBusConnection desktop = fresh();
        FakeScreenSaver fakeSaver;
        QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &fakeSaver,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        ScreenSaverInhibitor inhibitor(fresh());
        inhibitor.setHeld(true);
        // The first hold is waited for, so that just the second one is still unanswered when it is
        // released below.
        QTRY_VERIFY(inhibitor.inhibiting());
        inhibitor.setHeld(false);
        inhibitor.setHeld(true);
        inhibitor.setHeld(false); // at once, no answer yet
        // Inhibit, UnInhibit 42, Inhibit, UnInhibit 43. The number 43 is known only from the
        // answer, so the last release has to be sent after the answer arrives, although nobody
        // wants the hold any more.
        QTRY_COMPARE(fakeSaver.calls.size(), 4);
        QCOMPARE(fakeSaver.calls.at(3), QStringLiteral("UnInhibit 43"));
        QVERIFY(!inhibitor.inhibiting());
        desktop.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }

public Q_SLOTS:
    // Qt Test runs private slots as test functions; as a public slot this one is left to the bus
    // connection, which finds it by its signature.
    void onPropertiesChanged(const QDBusMessage& m) { changes_ << m; }

private:
    QList<QDBusMessage> changes_;
};

// Without a GUI application no display is needed; the core event loop is enough to deliver D-Bus
// traffic.
QTEST_GUILESS_MAIN(TestDesktopBus)
#include "tst_desktopbus.moc"
