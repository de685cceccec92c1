// SPDX-License-Identifier: GPL-3.0-or-later
// The protection of the secure store against a real Secret Service (a private gnome-keyring started
// by tests/services.d/40-keyring.sh), and without one.
#include "datadir.h"
#include "filekv.h"
#include "securestore.h"
#include "testsupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>

using namespace velmor;
using namespace velmor::test;

class TestSecretService : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    // real: the keyring of tests/services.d/40-keyring.sh; none: no bus at all; stalled: a keyring
    // that has stopped answering; autolaunch: no bus address, so GLib would start dbus-launch to find
    // one (each mode is its own CTest entry: the session bus is per process).
    static QString mode() {
        const QString m = qEnvironmentVariable("VELMOR_SECRET_TEST_MODE");
        return m.isEmpty() ? QStringLiteral("real") : m;
    }
    static bool expectService() { return mode() == QLatin1String("real"); }
    // Why the real service is missing, or empty when it is there. (QSKIP must stand in the test
    // function itself: in a helper it would only leave the helper.)
    static QString missingService() {
        if (qEnvironmentVariable("VELMOR_SECRET_SERVICE") == QLatin1String("1")) return {};
        const QString why = qEnvironmentVariable("VELMOR_SECRET_SERVICE_SKIP");
        return QStringLiteral("no Secret Service for this test: %1")
            .arg(why.isEmpty() ? QStringLiteral("not run through tests/with-services") : why);
    }

private Q_SLOTS:
    void valuesAreSealedWithTheKeptKey() {
        if (!expectService()) QSKIP("this run checks the path without a Secret Service");
        if (const QString why = missingService(); !why.isEmpty()) QSKIP(qPrintable(why));
        const std::optional<QByteArray> key = secretServiceKey()();
        QVERIFY2(key.has_value(), "the Secret Service answered the script but gave no key");
        QCOMPARE(key->size(), 32);
        QCOMPARE(secretServiceKey()(), key); // created once, then found

        const QString dir = tmp_.filePath(QStringLiteral("real"));
        setDataDirOverride(dir);
        FileKV::setShared(nullptr);
        {
            SecureStore store; // the process-wide store with this platform's protection
            wait(store.setApiToken(QStringLiteral("gerçek-jeton")));
            QCOMPARE(wait(store.apiToken()), QStringLiteral("gerçek-jeton"));
        }
        const QJsonObject file =
            QJsonDocument::fromJson(readAll(dir + QStringLiteral("/secure.json"))).object();
        const QString stored = file.value(QLatin1String("api_token")).toString();
        QVERIFY2(stored.startsWith(QLatin1String("d:")), qPrintable(stored));
        QVERIFY(!readAll(dir + QStringLiteral("/secure.json")).contains("jeton"));

        // A later run: a new box asks the Secret Service for the key again and opens the value.
        auto reopened = std::make_shared<FileSecureStore>(
            dir, SecretBox::protection(std::make_shared<SecretBox>(secretServiceKey())));
        QCOMPARE(wait(reopened->read(QStringLiteral("api_token"))), QStringLiteral("gerçek-jeton"));
        // Another key cannot.
        const FileSecureStore stranger(dir, boxWith(fixedKey('s')));
        QVERIFY(!stranger.decode(stored).has_value());
        FileKV::setShared(nullptr);
        setDataDirOverride(std::nullopt);
    }

    void withoutAServiceValuesAreStoredPlain() {
        if (mode() != QLatin1String("none")) QSKIP("runs in tst_nosecretservice, with no session bus");
        QElapsedTimer t;
        t.start();
        const QString dir = tmp_.filePath(QStringLiteral("none"));
        auto store = std::make_shared<FileSecureStore>(dir, platformProtection());
        wait(store->write(QStringLiteral("api_token"), QStringLiteral("düz")));
        QCOMPARE(wait(store->read(QStringLiteral("api_token"))), QStringLiteral("düz"));
        const QString stored = QJsonDocument::fromJson(readAll(store->file()))
                                   .object()
                                   .value(QLatin1String("api_token"))
                                   .toString();
        QCOMPARE(stored,
                 QStringLiteral("p:") + QString::fromLatin1(QStringLiteral("düz").toUtf8().toBase64()));
        QVERIFY2(t.elapsed() < 10000, "a missing Secret Service must not hold the store up");
    }

    // Without a bus address GLib looks for a bus by starting dbus-launch: that happens once in the
    // process, whatever the number of store calls and boxes, and the values stay out of the log.
    void withoutABusAddressTheBusIsLookedForOnce() {
        if (mode() != QLatin1String("autolaunch")) QSKIP("runs in tst_autolaunchsecretservice");
        if (!QFile::exists(QStringLiteral("/etc/machine-id")) &&
            !QFile::exists(QStringLiteral("/var/lib/dbus/machine-id")))
            QSKIP("GLib starts no dbus-launch without a machine id");
        const QString base = tmp_.filePath(QStringLiteral("autolaunch"));
        QVERIFY(QDir().mkpath(base + QStringLiteral("/bin")) && QDir().mkpath(base + QStringLiteral("/run")));
        // A dbus-launch that notes each start and finds no bus.
        const QString calls = base + QStringLiteral("/dbus-launch.calls");
        const QString fake = base + QStringLiteral("/bin/dbus-launch");
        QVERIFY(writeAll(fake, "#!/bin/sh\necho \"$*\" >> '" + calls.toUtf8() + "'\nexit 1\n"));
        QVERIFY(QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", base.toUtf8() + "/bin:" + qgetenv("PATH"));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DISPLAY", ":97");
        qputenv("XDG_RUNTIME_DIR", (base + QStringLiteral("/run")).toUtf8()); // no bus socket there

        static QStringList logged;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { logged.append(text); });
        const QString secret = QStringLiteral("gizli-jeton-");
        QStringList stored;
        for (int i = 0; i < 3; ++i) {
            const QString value = secret + QString::number(i);
            // The process-wide protection, then a box of its own each time.
            for (const DataProtection& protection :
                 {platformProtection(),
                  SecretBox::protection(std::make_shared<SecretBox>(secretServiceKey()))}) {
                auto store = std::make_shared<FileSecureStore>(base + QStringLiteral("/store"), protection);
                wait(store->write(QStringLiteral("api_token"), value));
                QCOMPARE(wait(store->read(QStringLiteral("api_token"))), value);
                stored.append(QJsonDocument::fromJson(readAll(store->file()))
                                  .object()
                                  .value(QLatin1String("api_token"))
                                  .toString());
            }
        }
        qInstallMessageHandler(previous);

        const QList<QByteArray> starts = readAll(calls).split('\n');
        QCOMPARE(starts.size() - 1, 1); // one line, one start
        QVERIFY2(starts[0].startsWith("--autolaunch="), starts[0].constData());
        for (const QString& s : std::as_const(stored))
            QVERIFY2(s.startsWith(QLatin1String("p:")), qPrintable(s));
        // One line tells why the values are kept plain, not one per call.
        QCOMPARE(logged.filter(QStringLiteral("secure store:")).size(), 1);
        for (const QString& line : std::as_const(logged)) {
            QVERIFY2(!line.contains(secret), qPrintable(line));
            QVERIFY2(!line.contains(QString::fromLatin1(secret.toUtf8().toBase64().left(12))),
                     qPrintable(line));
        }
    }

    void aStalledServiceIsGivenUp() {
        if (mode() != QLatin1String("stalled")) QSKIP("runs in tst_stalledsecretservice");
        const QString busExe = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyringExe = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (busExe.isEmpty() || keyringExe.isEmpty())
            QSKIP("dbus-daemon or gnome-keyring-daemon is not installed (deps/persistence.txt)");
        const QString base = tmp_.filePath(QStringLiteral("stalled"));
        QVERIFY(QDir().mkpath(base + QStringLiteral("/data")) &&
                QDir().mkpath(base + QStringLiteral("/run")));
        QFile::setPermissions(base + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A bus of our own without service activation, as in tests/services.d/40-keyring.sh.
        QVERIFY(writeAll(
            base + QStringLiteral("/bus.conf"),
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\"><busconfig><type>session</type>"
            "<listen>unix:dir=" +
                base.toUtf8() +
                "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                "<allow own=\"*\"/></policy></busconfig>"));
        QProcess bus;
        bus.start(busExe, {QStringLiteral("--config-file=") + base + QStringLiteral("/bus.conf"),
                           QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                           QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(bus.canReadLine(), 5000);
        const QByteArray address = bus.readLine().trimmed();
        QProcess keyring;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));
        env.insert(QStringLiteral("XDG_DATA_HOME"), base + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("/run"));
        keyring.setProcessEnvironment(env);
        keyring.start(keyringExe, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                   QStringLiteral("--components=secrets")});
        QVERIFY(keyring.waitForStarted());
        keyring.write("velmor-test");
        keyring.closeWriteChannel();
        const auto owned = [&] {
            QProcess ask;
            ask.setProcessEnvironment(env);
            ask.start(QStringLiteral("dbus-send"),
                      {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                       QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                       QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                       QStringLiteral("string:org.freedesktop.secrets")});
            return ask.waitForFinished(3000) && ask.readAllStandardOutput().contains("boolean true");
        };
        QElapsedTimer wait;
        wait.start();
        while (!owned() && wait.elapsed() < 10000)
            QTest::qWait(100);
        if (!owned()) QSKIP("gnome-keyring-daemon did not come up on the private bus");
        // The keyring stops answering: every call to it would wait for the D-Bus time-out or longer.
        QCOMPARE(::kill(pid_t(keyring.processId()), SIGSTOP), 0);
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        QElapsedTimer t;
        t.start();
        const FileSecureStore store(base + QStringLiteral("/store"),
                                    SecretBox::protection(std::make_shared<SecretBox>(
                                        secretServiceKey(std::chrono::milliseconds(1500)))));
        auto kv = std::make_shared<FileSecureStore>(store);
        velmor::test::wait(kv->write(QStringLiteral("api_token"), QStringLiteral("bekleyen")));
        const qint64 took = t.elapsed();
        const QString stored = QJsonDocument::fromJson(readAll(kv->file()))
                                   .object()
                                   .value(QLatin1String("api_token"))
                                   .toString();
        ::kill(pid_t(keyring.processId()), SIGCONT);
        keyring.kill();
        keyring.waitForFinished();
        bus.kill();
        bus.waitForFinished();
        QVERIFY2(stored.startsWith(QLatin1String("p:")), qPrintable(stored));
        QVERIFY2(took < 8000, qPrintable(QStringLiteral("gave up after %1 ms").arg(took)));
    }
};

QTEST_GUILESS_MAIN(TestSecretService)
#include "tst_secretservice.moc"
