// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A dbus-daemon of the test's own, with no service folders (nothing on it starts by itself),
// ended with the object. skipReason() says why there is none.
// What the desktop's screen saver service sees.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
    uint next = 41;
    int count(const QString& method) const {
        int n = 0;
        for (const QString& c : calls)
            n += c.startsWith(method + QLatin1Char(' '));
        return n;
    }
    int holds() const { return count(QStringLiteral("Inhibit")); }
    int releases() const { return count(QStringLiteral("UnInhibit")); }
public Q_SLOTS:
    uint Inhibit(const QString& app, const QString& reason) {
        calls << QStringLiteral("Inhibit %1 %2").arg(app, reason);
        return ++next;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

class PrivateBus {
public:
    PrivateBus() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            skip_ = QStringLiteral("dbus-daemon is not installed");
            return;
        }
        const QString conf = dir_.filePath(QStringLiteral("bus.conf"));
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly)) {
            skip_ = QStringLiteral("no folder for the bus");
            return;
        }
        f.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
)").arg(dir_.path()).toUtf8());
        f.close();
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + conf, QStringLiteral("--nofork"),
                       QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) {
            skip_ = QStringLiteral("dbus-daemon did not start");
            return;
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& n : names_)
            QDBusConnection::disconnectFromBus(n);
        daemon_.kill();
        daemon_.waitForFinished(2000);
    }
    const QString& skipReason() const { return skip_; }
    const QString& address() const { return address_; }
    // dbus-send --print-reply against this bus, the event loop running meanwhile (services of
    // this process answer from its thread). Its standard output, or a null string when it failed.
    QString send(const QStringList& args) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("dbus-send"),
                QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                            QStringLiteral("--reply-timeout=5000")} +
                    args);
        if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000)) return {};
        if (p.exitCode() != 0) {
            qWarning().noquote() << "dbus-send:" << p.readAllStandardError();
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // A new connection of this process to the bus, under the given name.
    QDBusConnection connect(const QString& name) {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QString skip_;
    QStringList names_;
};
