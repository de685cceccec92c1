// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP/1.1 layer on its own: back-pressure towards peers that do not read, strict request
// framing, HEAD. Framing goes against the real service; back-pressure against an in-process
// server whose handler counts the requests it was given.

#include "backendprocess.h"
#include "httpserver.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <gnutls/gnutls.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace velmor::testing;
using velmor::backend::HttpHandler;
using velmor::backend::HttpRequest;
using velmor::backend::HttpResponse;
using velmor::backend::HttpServer;

namespace {
// While above zero, the library's next TLS session set-ups fail (and count down), as they do when
// memory runs out: the library then drops a connection our accept policy has already let in.
std::atomic<int> failingTlsSessions{0};
std::atomic<int> failedTlsSessions{0};
} // namespace

// Stands in for GnuTLS's own for the library in this process; the real one does the work.
extern "C" int gnutls_init(gnutls_session_t* session, unsigned int flags) {
    using Init = int (*)(gnutls_session_t*, unsigned int);
    static const auto real = reinterpret_cast<Init>(::dlsym(RTLD_NEXT, "gnutls_init"));
    int left = failingTlsSessions.load();
    while (left > 0 && !failingTlsSessions.compare_exchange_weak(left, left - 1)) {
    }
    if (left > 0) {
        ++failedTlsSessions;
        return GNUTLS_E_MEMORY_ERROR;
    }
    return real ? real(session, flags) : GNUTLS_E_INTERNAL_ERROR;
}

namespace {

// A blocking loopback client that reads only when told to.
struct RawClient {
    int fd = -1;
    bool peerClosed = false; // the last receive() ended on the server's close
    // from: a loopback source address such as 127.0.0.7, so that tests can be several clients.
    explicit RawClient(quint16 port, const char* from = nullptr) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &local.sin_addr);
            ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        }
        int small = 16 * 1024;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        timeval tv{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    // Still open: the server neither closed nor reset it.
    bool open() const {
        char c;
        const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    ~RawClient() {
        if (fd >= 0) ::close(fd);
    }
    bool sendAll(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += n;
        }
        return true;
    }
    // Reads one whole answer, framed by its Content-Length, and leaves the connection open; status
    // 0 when the server closed it or went quiet first.
    HttpAnswer receiveAnswer() {
        QByteArray in;
        char chunk[16 * 1024];
        for (;;) {
            HttpAnswer a;
            const qsizetype bodyStart = readAnswerHead(in, a);
            const qsizetype length = a.header("Content-Length").toLongLong();
            if (bodyStart >= 0 && in.size() - bodyStart >= length) {
                a.body = in.mid(bodyStart, length);
                return a;
            }
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            peerClosed = n == 0 || (n < 0 && errno == ECONNRESET);
            if (n <= 0) return {};
            in.append(chunk, n);
        }
    }
    // One request answered on a connection that stays open: the server holds a slot for it.
    bool servedKeptOpen() {
        return fd >= 0 && sendAll("GET /aktivasyon HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") &&
               receiveAnswer().status == 200;
    }
    // Reads until `total` bytes arrived or the peer closes; returns what arrived.
    QByteArray receive(qsizetype total) {
        QByteArray in;
        char chunk[64 * 1024];
        while (in.size() < total) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            peerClosed = n == 0 || (n < 0 && errno == ECONNRESET);
            if (n <= 0) break;
            in.append(chunk, n);
        }
        return in;
    }
};

// Splits a stream of answers; each must be complete and framed by its Content-Length.
QList<HttpAnswer> splitAnswers(QByteArray in) {
    QList<HttpAnswer> answers;
    while (!in.isEmpty()) {
        HttpAnswer a;
        const qsizetype bodyStart = readAnswerHead(in, a);
        if (bodyStart < 0) break;
        in.remove(0, bodyStart);
        a.body = in.left(a.header("Content-Length").toLongLong());
        in.remove(0, a.body.size());
        answers.append(a);
    }
    return answers;
}

// Resident memory and CPU time of a process, from /proc.
qint64 residentKiB(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
double cpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = f.readAll();
    // Fields after the command name: state is the 3rd, utime the 14th and stime the 15th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

const QByteArray closingGet = "GET /aktivasyon HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

// A new connection from 127.0.0.1 is closed by the server without an answer.
bool refused(quint16 port) {
    RawClient c(port);
    if (c.fd < 0) return false;
    c.sendAll(closingGet); // may already fail on the reset
    return c.receive(1 << 20).isEmpty() && c.peerClosed;
}

// A TLS connection that trusts anything (the certificate is made for the run) and sends one request,
// keeping the connection open; null when the server refused or dropped it.
std::unique_ptr<QSslSocket> servedOverTls(quint16 port) {
    auto s = std::make_unique<QSslSocket>();
    s->setPeerVerifyMode(QSslSocket::VerifyNone);
    s->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    if (!s->waitForEncrypted(10'000)) return nullptr;
    s->write("GET / HTTP/1.1\r\nHost: a\r\n\r\n");
    QByteArray in;
    HttpAnswer a;
    for (;;) {
        const qsizetype bodyStart = readAnswerHead(in, a);
        if (bodyStart >= 0 && in.size() - bodyStart >= a.header("Content-Length").toLongLong()) break;
        if (!s->waitForReadyRead(10'000)) return nullptr;
        in += s->readAll();
    }
    return a.status == 200 ? std::move(s) : nullptr;
}

HttpResponse okAnswer(const HttpRequest&) {
    return HttpResponse::json(200, R"({"ok":true})");
}

} // namespace

class TstHttpServer : public QObject {
    Q_OBJECT
    BackendProcess backend_;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend_.start(), qPrintable(backend_.startError())); }
    void cleanupTestCase() { backend_.stop(); }

    // Each request either has one reading or is refused: no field a proxy might read
    // differently is let through.
    void framingIsStrict_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("status");
        const QByteArray get = "GET /aktivasyon HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        const QByteArray post = "POST /api/v1/devices HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        QTest::newRow("plain get") << get + "\r\n" << 200;
        QTest::newRow("http/1.0") << QByteArray("GET /aktivasyon HTTP/1.0\r\n\r\n") << 200;
        QTest::newRow("empty line before request") << "\r\n" + get + "\r\n" << 200;
        QTest::newRow("value with tabs around") << get + "X-A:\t v \t\r\n\r\n" << 200;
        QTest::newRow("length plus sign") << post + "Content-Length: +2\r\n\r\n{}" << 400;
        QTest::newRow("length minus zero") << post + "Content-Length: -0\r\n\r\n" << 400;
        QTest::newRow("length hex") << post + "Content-Length: 0x2\r\n\r\n{}" << 400;
        QTest::newRow("length with space inside") << post + "Content-Length: 1 2\r\n\r\n" << 400;
        QTest::newRow("length list") << post + "Content-Length: 2, 2\r\n\r\n{}" << 400;
        QTest::newRow("length empty") << post + "Content-Length:\r\n\r\n" << 400;
        QTest::newRow("two lengths same") << post + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}" << 400;
        QTest::newRow("two lengths differ")
            << post + "Content-Length: 2\r\ncontent-length: 0\r\n\r\n{}" << 400;
        QTest::newRow("space before colon") << post + "Content-Length : 2\r\n\r\n{}" << 400;
        QTest::newRow("tab before colon") << get + "Host\t: x\r\n\r\n" << 400;
        QTest::newRow("obs-fold space") << get + "X-A: a\r\n b\r\n\r\n" << 400;
        QTest::newRow("obs-fold tab") << get + "X-A: a\r\n\tb\r\n\r\n" << 400;
        QTest::newRow("name not a token") << get + "X(A): a\r\n\r\n" << 400;
        // The HTTP library drops a field line without a name; nothing in it is read.
        QTest::newRow("name empty") << get + ": a\r\n\r\n" << 200;
        QTest::newRow("bare lf inside block") << get + "X-A: a\nContent-Length: 5\r\n\r\n" << 400;
        QTest::newRow("bare cr inside line") << get + "X-A: a\rb\r\n\r\n" << 400;
        QTest::newRow("bare lf after request line")
            << QByteArray("GET /aktivasyon HTTP/1.1\nHost: 127.0.0.1\r\n\r\n") << 400;
        QTest::newRow("transfer-encoding empty") << post + "Transfer-Encoding:\r\n\r\n" << 411;
        QTest::newRow("transfer-encoding and length")
            << post + "Transfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n{}" << 411;
        // A later 1.x minor version is read as 1.1, and 1.1 needs its Host.
        QTest::newRow("http/1.2") << QByteArray("GET /aktivasyon HTTP/1.2\r\nHost: a\r\n\r\n") << 200;
        QTest::newRow("http/1.2 without host") << QByteArray("GET /aktivasyon HTTP/1.2\r\n\r\n") << 400;
        QTest::newRow("http/1.1 without host") << QByteArray("GET /aktivasyon HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("fold onto a name") << post + "Content-: 5\r\n Length\r\n\r\n" << 400;
        QTest::newRow("fold carrying a field") << get + "X-A: a\r\n Content-Length: 5\r\n\r\n" << 400;
        QTest::newRow("bare lf between fields") << get + "X-A: a\nX-B: b\r\n\r\n" << 400;
        QTest::newRow("control character in value") << get + "X-A: a\x01b\r\n\r\n" << 400;
        QTest::newRow("http/2.0") << QByteArray("GET /aktivasyon HTTP/2.0\r\n\r\n") << 505;
        QTest::newRow("http/0.9") << QByteArray("GET /aktivasyon HTTP/0.9\r\n\r\n") << 505;
        QTest::newRow("version lower case") << QByteArray("GET /aktivasyon http/1.1\r\n\r\n") << 400;
        QTest::newRow("version long") << QByteArray("GET /aktivasyon HTTP/1.10\r\n\r\n") << 400;
        QTest::newRow("two spaces in request line") << QByteArray("GET  /aktivasyon HTTP/1.1\r\n\r\n") << 400;
    }
    void framingIsStrict() {
        QFETCH(QByteArray, raw);
        QFETCH(int, status);
        QCOMPARE(rawExchange(backend_.port(), raw).status, status);
    }

    // Shapes whose bounds a proxy in front could read otherwise, each with a request hidden behind it:
    // exactly one 400, then the connection closes, and the hidden request is never answered.
    // Earlier requests on the connection are still answered first.
    void ambiguousShapesGetOneRefusal_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<bool>("trickled"); // sent a byte at a time: the shape spans many reads
        const QByteArray host = "Host: 127.0.0.1\r\n";
        const QByteArray get = "GET /aktivasyon HTTP/1.1\r\n" + host;
        const QByteArray post = "POST /api/v1/device/register HTTP/1.1\r\n" + host;
        const QByteArray hidden = "GET /healthz HTTP/1.1\r\n" + host + "\r\n";
        const QByteArray nul(1, '\0');
        const QList<QPair<const char*, QByteArray>> shapes{
            {"NUL after the length", post + "Content-Length: 5" + nul + "\r\n\r\n" + hidden},
            {"NUL inside the length", post + "Content-Length: 5" + nul + "0\r\n\r\nabcde" + hidden},
            {"NUL at the end of Host", "GET /aktivasyon HTTP/1.1\r\nHost: 127.0.0.1" + nul + "\r\n\r\n" + hidden},
            {"NUL at the end of a field", get + "X-A: a" + nul + "\r\n\r\n" + hidden},
            {"header block ended by a bare LF", get + "X-A: a\r\n\n" + hidden},
            {"header block of bare LFs", "GET /aktivasyon HTTP/1.1\nHost: 127.0.0.1\n\n" + hidden},
            {"NUL in the target", "GET /healthz" + nul + "/x HTTP/1.1\r\n" + host + "\r\n" + hidden},
            {"NUL at the end of the target", "GET /healthz" + nul + " HTTP/1.1\r\n" + host + "\r\n" + hidden},
            {"duplicate Host", get + "Host: evil.example\r\n\r\n" + hidden},
            {"Host with user information", "GET /aktivasyon HTTP/1.1\r\nHost: evil@x\r\n\r\n" + hidden},
            {"space after the length", post + "Content-Length: 2 \r\n\r\n{}" + hidden},
            {"tab after the length", post + "Content-Length: 2\t\r\n\r\n{}" + hidden},
        };
        for (const auto& [name, raw] : shapes) {
            QTest::newRow(name) << raw << QList<int>{400} << false;
            QTest::newRow(QByteArray(name) + ", after a good request")
                << "GET /healthz HTTP/1.1\r\n" + host + "\r\n" + raw << QList<int>{200, 400} << false;
        }
        // The same shapes a byte at a time (the Content-Length ones are the library's own answer
        // then: see the README).
        for (int i = 0; i < 10; ++i)
            QTest::newRow(QByteArray(shapes[i].first) + ", trickled") << shapes[i].second << QList<int>{400} << true;
        // Still read as before.
        QTest::newRow("space before the length") << post + "Content-Length:  2\r\n\r\n{}" << QList<int>{422} << false;
        QTest::newRow("Host with a port") << "GET /healthz HTTP/1.1\r\nHost: a.example:8787\r\n\r\n" + hidden
                                          << QList<int>{200, 200} << false;
        QTest::newRow("Host as IPv6 literal") << "GET /healthz HTTP/1.1\r\nHost: [::1]:80\r\n\r\n" + hidden
                                              << QList<int>{200, 200} << false;
    }
    void ambiguousShapesGetOneRefusal() {
        QFETCH(QByteArray, raw);
        QFETCH(QList<int>, statuses);
        QFETCH(bool, trickled);
        RawClient client(backend_.port());
        QVERIFY(client.fd >= 0);
        if (trickled) {
            const int on = 1;
            ::setsockopt(client.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            for (const char c : raw) {
                if (!client.sendAll(QByteArray(1, c))) break; // closed after the refusal
                QTest::qWait(2);
            }
        } else {
            QVERIFY(client.sendAll(raw));
        }
        if (statuses.last() != 400) ::shutdown(client.fd, SHUT_WR); // nothing refused: end it ourselves
        const QByteArray in = client.receive(1 << 20);
        QVERIFY2(client.peerClosed, "the connection stayed open");
        QList<int> got;
        for (const HttpAnswer& a : splitAnswers(in))
            got << a.status;
        // Every status line, framed or not, so that a second answer after the first shows.
        QCOMPARE(in.count("HTTP/1.1 "), statuses.size());
        QCOMPARE(got, statuses);
    }

    // HEAD gets the GET's headers and Content-Length but no body, so the answer to a request
    // pipelined after it is read from the right place.
    void headHasNoBody() {
        const HttpAnswer get = rawExchange(
            backend_.port(), "GET /aktivasyon HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QCOMPARE(get.status, 200);
        QVERIFY(!get.body.isEmpty());
        RawClient client(backend_.port());
        QVERIFY(client.fd >= 0);
        QVERIFY(client.sendAll("HEAD /aktivasyon HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                               "GET /yok HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
        QByteArray in = client.receive(1 << 20);
        // The first answer ends right after its header block.
        const qsizetype end = in.indexOf("\r\n\r\n");
        QVERIFY(end > 0);
        const HttpAnswer head = splitAnswers(in.left(end + 4)).value(0);
        QCOMPARE(head.status, 200);
        QCOMPARE(head.header("Content-Length").toLongLong(), get.body.size());
        QCOMPARE(head.header("Content-Type"), get.header("Content-Type"));
        const QList<HttpAnswer> next = splitAnswers(in.mid(end + 4));
        QCOMPARE(next.size(), 1);
        QCOMPARE(next[0].status, 404);
        QCOMPARE(next[0].body.size(), next[0].header("Content-Length").toLongLong());
    }

    // One address cannot hold more than its share of connections; the ones it has keep working
    // and the slots come back once they close.
    void connectionsPerAddressAreCapped() {
        BackendProcess own; // its own service: no slot is held by another test's connection
        QVERIFY2(own.start(), qPrintable(own.startError()));
        constexpr int cap = HttpServer::maxConnectionsPerPeer;
        // Each one answered before the next connects: the server has counted it, whichever of its
        // workers took it, so the one after the cap is the one refused.
        std::vector<std::unique_ptr<RawClient>> held;
        for (int i = 0; i < cap; ++i) {
            held.push_back(std::make_unique<RawClient>(own.port()));
            QVERIFY2(held.back()->servedKeptOpen(),
                     qPrintable(QStringLiteral("connection %1 refused").arg(i)));
        }
        QVERIFY(refused(own.port()));
        QVERIFY(held.back()->sendAll(closingGet));
        QCOMPARE(held.back()->receiveAnswer().status, 200);

        held.clear();
        // All slots come back, not just one. The server notices closes in its own time; a refused
        // connection never takes a slot, so it is simply tried again. Every step is bounded by the
        // sockets' time-outs and the whole by the deadline.
        QDeadlineTimer deadline(30'000);
        std::vector<std::unique_ptr<RawClient>> again;
        while (int(again.size()) < cap && !deadline.hasExpired()) {
            auto client = std::make_unique<RawClient>(own.port());
            if (client->servedKeptOpen())
                again.push_back(std::move(client));
            else
                QTest::qWait(50);
        }
        QVERIFY2(int(again.size()) == cap,
                 qPrintable(QStringLiteral("%1 of %2 slots came back").arg(again.size()).arg(cap)));
        QVERIFY2(refused(own.port()), "more slots than the cap after the closes");
    }

    // A few busy addresses fill the open slots and a little of the reserve; a new address still gets in.
    void busyAddressesLeaveRoomForNewOnes() {
        HttpServer server;
        server.setMaxConnections(64);
        server.setMaxConnectionsPerPeer(16);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QVERIFY(server.start(1, [] { return HttpHandler(okAnswer); }));
        std::vector<std::unique_ptr<RawClient>> held;
        for (int a = 0; a < 6; ++a) {
            const QByteArray from = "127.0.0." + QByteArray::number(10 + a);
            for (int i = 0; i < 16; ++i) {
                held.push_back(std::make_unique<RawClient>(server.port(), from.constData()));
                held.back()->sendAll("GET / HTTP/1.1\r\n");
            }
        }
        // 48 open slots for anyone; in the reserve of 16 each further address holds one.
        QTRY_COMPARE(std::count_if(held.begin(), held.end(), [](const auto& c) { return c->open(); }), 51);
        RawClient newcomer(server.port(), "127.0.0.99");
        QVERIFY(newcomer.sendAll("GET /x HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"));
        QCOMPARE(splitAnswers(newcomer.receive(1 << 20)).value(0).status, 200);
        server.stop();
    }

    // Connections the library ends before or right after they start give their slot back, so the
    // address can open as many as the cap allows afterwards, and no more.
    void droppedConnectionsGiveTheirSlotBack_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("TLS session set-up fails") << QStringLiteral("session");
        QTest::newRow("handshake garbage") << QStringLiteral("garbage");
        QTest::newRow("peer resets at once") << QStringLiteral("reset");
    }
    void droppedConnectionsGiveTheirSlotBack() {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1"});
        if (!openssl.waitForFinished(60'000) || openssl.exitCode() != 0)
            QSKIP("openssl could not make a certificate");
        QFile certFile(cert), keyFile(key);
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));

        constexpr int cap = 4;
        constexpr int dropped = 3 * cap;
        HttpServer server;
        server.setMaxConnectionsPerPeer(cap);
        server.setRequestLog(false);
        server.setTls(certFile.readAll(), keyFile.readAll());
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QVERIFY(server.start(2, [] { return HttpHandler(okAnswer); }));

        if (how == QLatin1String("session")) {
            const auto disarm = qScopeGuard([] { failingTlsSessions = 0; });
            failedTlsSessions = 0;
            failingTlsSessions = dropped;
            for (int i = 0; i < dropped; ++i)
                QVERIFY2(!servedOverTls(server.port()), "served without a TLS session");
            QCOMPARE(failedTlsSessions.load(), dropped); // the library did ask for each one
        } else {
            for (int i = 0; i < dropped; ++i) {
                RawClient c(server.port());
                QVERIFY(c.fd >= 0);
                if (how == QLatin1String("garbage")) {
                    c.sendAll("GET / HTTP/1.1\r\nHost: a\r\n\r\n");
                    c.receive(1 << 16);
                } else {
                    const linger rst{1, 0};
                    ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &rst, sizeof rst);
                }
            }
        }

        // The server notices closes in its own time: a refused try is simply made again.
        std::vector<std::unique_ptr<QSslSocket>> held;
        QDeadlineTimer deadline(30'000);
        while (int(held.size()) < cap && !deadline.hasExpired()) {
            if (auto s = servedOverTls(server.port()))
                held.push_back(std::move(s));
            else
                QTest::qWait(50);
        }
        QVERIFY2(int(held.size()) == cap,
                 qPrintable(QStringLiteral("%1 of %2 slots left").arg(held.size()).arg(cap)));
        QVERIFY2(!servedOverTls(server.port()), "more slots than the cap");
        held.clear();
        server.stop();
    }

    // A request followed by the end of the peer's sending is answered, then the connection closes.
    void halfClosedPeerIsAnsweredThenClosed() {
        RawClient client(backend_.port());
        QVERIFY(client.sendAll(
            "GET /healthz HTTP/1.1\r\nHost: a\r\n\r\nGET /aktivasyon HTTP/1.1\r\nHost: a\r\n\r\n"));
        ::shutdown(client.fd, SHUT_WR);
        const QList<HttpAnswer> answers = splitAnswers(client.receive(1 << 20));
        QVERIFY(client.peerClosed);
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers[0].status, 200);
        QCOMPARE(answers[1].status, 200);
    }

    // A header block sent a byte now and then does not hold the connection past its deadline.
    void trickledHeaderBlockIsCut() {
        HttpServer server;
        server.setHeaderDeadlineMs(1000);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QVERIFY(server.start(1, [] { return HttpHandler(okAnswer); }));
        RawClient client(server.port());
        const QByteArray request = "GET / HTTP/1.1\r\nHost: a\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
        bool cut = false;
        // 32 bytes, one each 200 ms: 6 s of header block, well past the second it is given.
        for (const char c : request) {
            if (!client.sendAll(QByteArray(1, c)) || !client.open()) {
                cut = true;
                break;
            }
            QTest::qWait(200);
        }
        QVERIFY(cut);
        server.stop();
    }

    // Started with few open files, the service raises its limit, caps connections below it and
    // refuses the rest cleanly: it neither spins nor stops serving.
    void fileLimitBoundsConnections() {
        BackendProcess own;
        own.childSetup = [] {
            rlimit lim{128, 256};
            ::setrlimit(RLIMIT_NOFILE, &lim);
        };
        QVERIFY2(own.start({}, {QStringLiteral("--max-per-address"), QStringLiteral("1000")}),
                 qPrintable(own.startError()));
        QFile limits(QStringLiteral("/proc/%1/limits").arg(own.pid()));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromLatin1(limits.readAll())
                    .contains(QRegularExpression(QStringLiteral("Max open files\\s+256\\s+256"))));
        std::vector<std::unique_ptr<RawClient>> held;
        for (int i = 0; i < 300; ++i) {
            held.push_back(std::make_unique<RawClient>(own.port()));
            held.back()->sendAll("GET /aktivasyon HTTP/1.1\r\n");
        }
        // Connections still waiting in the listen queue look open too: give the server time to take them.
        const auto open = [&held] {
            return std::count_if(held.begin(), held.end(), [](const auto& c) { return c->open(); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(open() < 256, 15000);
        QVERIFY2(open() > 100, qPrintable(QString::number(open())));
        // Idle at its cap: a spinning server would burn the whole of these two seconds.
        const double before = cpuSeconds(own.pid());
        QTest::qWait(2000);
        const double used = cpuSeconds(own.pid()) - before;
        QVERIFY2(used < 1.0, qPrintable(QStringLiteral("%1 s of CPU while idle").arg(used)));
        // Frees slots, held ones among them, until this address is under the open share: above it,
        // an address this busy is kept out of the reserve until its header deadlines cut it.
        held.resize(held.size() / 6);
        // A try can itself take seconds: waited for by the clock, not by a count of tries.
        int status = 0;
        const bool served = QTest::qWaitFor(
            [&] { return (status = request(own.port(), "GET", "/healthz").status) == 200; }, 10000);
        QVERIFY2(served, qPrintable(QStringLiteral("last answer: %1").arg(status)));
    }

    // At the lowest open-file limit the service starts with, silent connections from several busy
    // addresses, one after the other, fill what they can; a new address is still served at once.
    void newAddressGetsInAtLowFileLimit() {
        BackendProcess own;
        own.childSetup = [] {
            rlimit lim{128, 128};
            ::setrlimit(RLIMIT_NOFILE, &lim);
        };
        QVERIFY2(own.start(), qPrintable(own.startError()));
        std::vector<std::unique_ptr<RawClient>> held;
        for (int a = 0; a < 5; ++a) {
            const QByteArray from = "127.0.0." + QByteArray::number(20 + a);
            for (int i = 0; i < 60; ++i)
                held.push_back(std::make_unique<RawClient>(own.port(), from.constData()));
            QTest::qWait(200); // the server takes them before the next address comes
        }
        for (int k = 0; k < 5; ++k) {
            const QByteArray from = "127.0.1." + QByteArray::number(10 + k);
            QElapsedTimer clock;
            clock.start();
            const HttpAnswer a = rawExchange(own.port(), "GET /healthz HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n",
                                             3000, QHostAddress(QString::fromLatin1(from)));
            qInfo("new address %s: %d after %lld ms", from.constData(), a.status, clock.elapsed());
            QCOMPARE(a.status, 200);
        }
    }

    // Below that limit it says so and does not start.
    void tooLowFileLimitIsRefused() {
        BackendProcess own;
        own.childSetup = [] {
            rlimit lim{100, 100};
            ::setrlimit(RLIMIT_NOFILE, &lim);
        };
        QVERIFY(!own.start());
        QVERIFY2(own.startError().contains("open-file limit of 100") && own.startError().contains("at least 128"),
                 qPrintable(own.startError()));
    }

    // Peers that pipeline and never read cost the server one answer and the library's arena each.
    void unreadAnswersCostLittleMemory() {
        BackendProcess own;
        QVERIFY2(own.start({}, {QStringLiteral("--max-per-address"), QStringLiteral("2000")}),
                 qPrintable(own.startError()));
        constexpr int peers = 512;
        QByteArray pipelined;
        for (int i = 0; i < 200; ++i)
            pipelined += "GET /aktivasyon HTTP/1.1\r\nHost: a\r\n\r\n";
        QCOMPARE(request(own.port(), "GET", "/aktivasyon").status, 200); // every worker's first costs
        const qint64 base = residentKiB(own.pid());
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < peers; ++i) {
            clients.push_back(std::make_unique<RawClient>(own.port()));
            QVERIFY(clients.back()->sendAll(pipelined));
        }
        QTest::qWait(2000);
        const qint64 grown = residentKiB(own.pid()) - base;
        qInfo("%d unread peers: %lld KiB more resident memory (%lld KiB each)", peers, grown, grown / peers);
        QVERIFY2(grown < peers * 64, qPrintable(QStringLiteral("%1 KiB").arg(grown)));
    }

    // A peer that pipelines requests and never reads must not make the server queue an answer
    // for each of them; once it reads, every request is answered in order.
    void unreadAnswersStopParsing() {
        constexpr int requests = 100;
        constexpr qsizetype bodySize = 1024 * 1024;
        std::atomic<int> handled{0};
        HttpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        server.start(1, [&handled] {
            return [&handled](const HttpRequest& r) {
                ++handled;
                HttpResponse response;
                response.body = QByteArray(bodySize, 'x');
                response.setHeader("X-Path", r.path.toUtf8());
                return response;
            };
        });
        RawClient client(server.port());
        QVERIFY(client.fd >= 0);
        QByteArray out;
        for (int i = 0; i < requests; ++i)
            out += "GET /r" + QByteArray::number(i) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                   (i + 1 == requests ? "Connection: close\r\n\r\n" : "\r\n");
        QVERIFY(client.sendAll(out));
        QTRY_VERIFY(handled.load() > 0);
        // Without back-pressure all of them are answered (100 MiB queued) well within this wait.
        QTest::qWait(1500);
        const int whileUnread = handled.load();
        QVERIFY2(whileUnread < 20, qPrintable(QStringLiteral("%1 answered unread").arg(whileUnread)));

        const QList<HttpAnswer> answers = splitAnswers(client.receive(requests * (bodySize + 200)));
        QCOMPARE(answers.size(), requests);
        for (int i = 0; i < requests; ++i) {
            QCOMPARE(answers[i].status, 200);
            QCOMPARE(answers[i].header("X-Path"), "/r" + QByteArray::number(i));
            QCOMPARE(answers[i].body.size(), bodySize);
        }
        QCOMPARE(handled.load(), requests);
        server.stop();
    }
};

QTEST_GUILESS_MAIN(TstHttpServer)
#include "tst_httpserver.moc"
