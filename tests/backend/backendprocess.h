// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Test helpers: the real velmor-backend as a child process on an ephemeral loopback port,
// a fresh PostgreSQL database when one is asked for, and a plain HTTP/1.1 client.

#include <QByteArray>
#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>

namespace velmor::testing {

inline QString backendProgram() {
    return qEnvironmentVariable("VELMOR_BUILD_DIR") + QStringLiteral("/backend/velmor-backend");
}

// A database of its own on the test cluster; dropped again at the end.
class PgDatabase {
public:
    // Empty url() when no cluster was started for the tests.
    PgDatabase() {
        const QString server = qEnvironmentVariable("VELMOR_TEST_PG_URL");
        if (server.isEmpty()) return;
        name_ = QStringLiteral("velmor_t_%1").arg(QRandomGenerator::system()->generate64(), 0, 16);
        admin_ = QStringLiteral("pgadmin-%1").arg(name_);
        {
            QSqlDatabase db = open(server, admin_);
            if (!db.isOpen()) {
                error_ = db.lastError().text();
                return;
            }
            QSqlQuery q(db);
            // The name is ours (hex digits), never outside input.
            if (!q.exec(QStringLiteral("CREATE DATABASE %1").arg(name_))) {
                error_ = q.lastError().text();
                return;
            }
        }
        QUrl url(server);
        url.setPath(u'/' + name_);
        url_ = url.toString();
        server_ = server;
    }
    ~PgDatabase() {
        if (url_.isEmpty()) return;
        {
            QSqlDatabase db = QSqlDatabase::database(admin_);
            QSqlQuery q(db);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
            db.close();
        }
        QSqlDatabase::removeDatabase(admin_);
    }
    QString url() const { return url_; }
    QString error() const { return error_; }

    static QSqlDatabase open(const QString& urlText, const QString& connection) {
        const QUrl url(urlText);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(url.host());
        db.setPort(url.port(5432));
        db.setUserName(url.userName());
        db.setPassword(url.password());
        db.setDatabaseName(url.path().mid(1));
        db.open();
        return db;
    }

private:
    QString name_, admin_, url_, server_, error_;
};

// A PostgreSQL server of a test's own, which the test may stop and start (the shared one of
// tests/services.d serves the other tests meanwhile). Run as the postgres account under root, as
// initdb refuses root.
class PgCluster {
public:
    static QString bin() { return QStringLiteral("/usr/lib/postgresql/15/bin"); }
    static bool available() { return QFile::exists(bin() + QStringLiteral("/initdb")); }

    bool start() {
        if (!dir_.isValid()) return fail(QStringLiteral("no temporary folder"));
        if (::geteuid() == 0 && run(QStringLiteral("chown"), {"postgres:", dir_.path()}, false) != 0)
            return fail(QStringLiteral("chown failed"));
        {
            QTcpServer probe; // a free port on loopback
            probe.listen(QHostAddress::LocalHost, 0);
            port_ = probe.serverPort();
        }
        if (pg(QStringLiteral("initdb"), {"-D", data(), "-U", "velmor", "--auth=trust", "-E", "UTF8",
                                           "--locale=C.UTF-8"}) != 0)
            return false;
        return up();
    }
    // pg_ctl's restart: a fast shutdown (sessions ended) and a start.
    bool restart() { return ctl(QStringLiteral("restart")); }
    bool stop() { return pg(QStringLiteral("pg_ctl"), {"-D", data(), "-m", "fast", "-w", "stop"}) == 0; }
    bool up() { return ctl(QStringLiteral("start")); }
    ~PgCluster() {
        if (port_) pg(QStringLiteral("pg_ctl"), {"-D", data(), "-m", "immediate", "-w", "stop"});
    }
    QString url() const { return QStringLiteral("postgresql://velmor@127.0.0.1:%1/postgres").arg(port_); }
    QString error() const { return error_; }

private:
    QString data() const { return dir_.path() + QStringLiteral("/data"); }
    bool ctl(const QString& what) {
        const QString options = QStringLiteral("-c listen_addresses=127.0.0.1 -c port=%1 -c unix_socket_directories=%2 "
                                               "-c fsync=off")
                                    .arg(port_)
                                    .arg(dir_.path());
        return pg(QStringLiteral("pg_ctl"), {"-D", data(), "-l", dir_.path() + QStringLiteral("/server.log"),
                                             "-m", "fast", "-w", "-t", "30", "-o", options, what}) == 0;
    }
    int pg(const QString& program, const QStringList& args) { return run(bin() + u'/' + program, args, true); }
    int run(const QString& program, const QStringList& args, bool asPostgres) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (asPostgres && ::geteuid() == 0)
            p.start(QStringLiteral("runuser"), QStringList{"-u", "postgres", "--", program} + args);
        else
            p.start(program, args);
        if (!p.waitForFinished(60'000)) return fail(program + QStringLiteral(" did not end")), -1;
        if (p.exitCode() != 0) error_ = program + QStringLiteral(": ") + QString::fromUtf8(p.readAll()).right(300);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    bool fail(const QString& why) {
        error_ = why;
        return false;
    }
    QTemporaryDir dir_;
    quint16 port_ = 0;
    QString error_;
};

struct HttpAnswer {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray header(const QByteArray& name) const {
        for (const auto& [n, v] : headers)
            if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
        return {};
    }
};

// The status line and fields of the answer at the start of `in`; the position after its header
// block, or -1 when there is none.
inline qsizetype readAnswerHead(const QByteArray& in, HttpAnswer& a) {
    const qsizetype end = in.indexOf("\r\n\r\n");
    if (end < 0) return -1;
    const QList<QByteArray> lines = in.left(end).split('\n');
    a.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray l = lines[i].trimmed();
        const qsizetype c = l.indexOf(':');
        if (c > 0) a.headers.append({l.left(c), l.mid(c + 1).trimmed()});
    }
    return end + 4;
}

// One answer read to the end of the stream: everything after the header block is its body.
inline HttpAnswer parseAnswer(const QByteArray& in) {
    HttpAnswer a;
    const qsizetype bodyStart = readAnswerHead(in, a);
    if (bodyStart >= 0) a.body = in.mid(bodyStart);
    return a;
}

// One request on its own connection; reads until the server closes. Raw bytes allow
// requests no well-behaved client would send.
// from: a loopback source address (127.0.0.2, …) to act as another client.
inline HttpAnswer rawExchange(quint16 port, const QByteArray& bytes, int timeoutMs = 10'000,
                              const QHostAddress& from = {}) {
    QTcpSocket s;
    if (!from.isNull()) s.bind(from);
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(timeoutMs)) return {};
    s.write(bytes);
    QByteArray in;
    while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(timeoutMs))
        in += s.readAll();
    in += s.readAll();
    return parseAnswer(in);
}

inline HttpAnswer request(quint16 port, const QByteArray& method, const QByteArray& target,
                          const QByteArray& body = {},
                          const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
    QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto& [n, v] : headers)
        out += n + ": " + v + "\r\n";
    if (!body.isEmpty() || method == "POST" || method == "PUT")
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "\r\n" + body;
    return rawExchange(port, out);
}

class BackendProcess {
public:
    // extraArgs e.g. {"--playlist-limit", "2"}. database empty: SQLite in the data folder.
    bool start(const QString& database = {}, const QStringList& extraArgs = {}) {
        if (!dir_) dir_ = std::make_unique<QTemporaryDir>();
        database_ = database;
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::SeparateChannels);
        // A test killed on its time-out must not leave its service running.
        process_->setChildProcessModifier([setup = childSetup] {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (setup) setup();
        });
        QStringList args{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                         QStringLiteral("--data-dir"), dir_->path()};
        if (!database.isEmpty()) args << QStringLiteral("--database") << database;
        args << extraArgs;
        process_->start(backendProgram(), args);
        if (!process_->waitForStarted(10'000)) return false;
        QByteArray out;
        static const QRegularExpression listening(
            QStringLiteral("listening on https?://127\\.0\\.0\\.1:(\\d+)"));
        while (process_->waitForReadyRead(10'000)) {
            out += process_->readAllStandardOutput();
            const auto m = listening.match(QString::fromUtf8(out));
            if (m.hasMatch()) {
                port_ = quint16(m.captured(1).toUInt());
                return true;
            }
        }
        startError_ = QString::fromUtf8(process_->readAllStandardError());
        return false;
    }
    void stop() {
        if (!process_) return;
        process_->terminate();
        if (!process_->waitForFinished(5'000)) process_->kill();
        process_->waitForFinished(5'000);
        log_ += process_->readAllStandardError();
        process_.reset();
    }
    ~BackendProcess() { stop(); }

    // Runs `velmor-backend admin ...` against the same database and data folder.
    int admin(const QStringList& command, QByteArray* output = nullptr) const {
        QProcess p;
        QStringList args{QStringLiteral("--data-dir"), dir_->path()};
        if (!database_.isEmpty()) args << QStringLiteral("--database") << database_;
        args << QStringLiteral("admin") << command;
        p.start(backendProgram(), args);
        p.waitForFinished(20'000);
        if (output) *output = p.readAllStandardOutput() + p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Runs in the child before the program starts (resource limits, for instance).
    std::function<void()> childSetup;

    quint16 port() const { return port_; }
    qint64 pid() const { return process_ ? process_->processId() : 0; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    QString dataDir() const { return dir_->path(); }
    QString startError() const { return startError_; }
    // Everything the service wrote to stderr so far (its request log).
    QByteArray log() {
        if (process_) log_ += process_->readAllStandardError();
        return log_;
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> process_;
    QString database_;
    quint16 port_ = 0;
    QString startError_;
    QByteArray log_;
};

} // namespace velmor::testing
