// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>

struct MHD_Daemon;

namespace velmor::backend {

struct HttpRequest {
    QByteArray method;
    QString path; // decoded, without the query
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-cased
    QByteArray body;
    QHostAddress peer;

    QByteArray header(const QByteArray& lowerName) const;
};

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    void setHeader(const QByteArray& name, const QByteArray& value);
    static HttpResponse json(int status, const QByteArray& compactJson);
    static HttpResponse html(int status, const QByteArray& utf8);
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;
// Called once in each worker thread: the handler it returns is used only there (its own
// database connection, for instance).
using HttpHandlerFactory = std::function<HttpHandler()>;

// Open connections over all workers, in total and per client address (an IPv6 client per /64).
// The last quarter of the slots is a reserve for addresses that hold only a few connections, so
// that busy addresses cannot take every slot from everyone else. Only an address holding fewer
// than lightClientsOf(total) connections gets a reserve slot: one connection below 512 slots, up
// to four from 1024, so that it takes at least 16 addresses (64 at 512 and 1024 slots, 256 at 4096)
// to fill the reserve, and a new address gets in while fewer do.
class ConnectionCounts {
public:
    ConnectionCounts(int total, int perPeer)
        : maxTotal_(total)
        , maxPerPeer_(perPeer) {}
    // Whether admit would take this peer now; takes nothing.
    bool hasRoom(const QByteArray& peerKey);
    bool admit(const QByteArray& peerKey);
    void release(const QByteArray& peerKey);
    void setMaxPerPeer(int n) { maxPerPeer_ = n; }
    void setMaxTotal(int n) { maxTotal_ = n; }
    int maxTotal() const { return maxTotal_; }
    static int reserveOf(int total) { return total / 4; }
    static int lightClientsOf(int total) { return std::clamp(reserveOf(total) / 64, 1, 4); }
    int total();

private:
    bool roomLocked(int mine) const;
    QMutex mutex_;
    std::atomic<int> maxTotal_;
    std::atomic<int> maxPerPeer_;
    int total_ = 0;
    QHash<QByteArray, int> perPeer_;
};

// The client address a connection is counted under: IPv4 whole, IPv6 by its /64.
QByteArray peerKeyOf(const void* sockaddrPtr);

// Follows the bytes of one connection as the peer sent them and finds the first request whose
// framing is refused: a line not ended by CRLF, a NUL in the request line or a field, a
// Content-Length that is not one field of digits alone. Used by the thread reading the connection.
struct FramingScan {
    bool tls = false;
    int bad = -1; // index of the first refused request on the connection; INT_MAX: none after a refused one
    // data may be changed: a field the library would answer itself is renamed (see endLine).
    void feed(char* data, size_t size);

private:
    void fail() { bad = request; }
    void endLine();
    void nextRequest();
    int request = 0;
    bool beforeRequestLine = true;
    bool afterCr = false;
    bool lengthSeen = false;
    bool unframed = false;
    qint64 length = 0;
    qint64 bodyLeft = 0;
    char line[48];
    qsizetype lineLength = 0;
    char* lineStart = nullptr;
};

// HTTP/1.1 (and HTTPS) through GNU libmicrohttpd: a pool of worker threads, each with its own
// handler from the factory. The library parses requests, keeps connections alive and answers
// HEAD; this class adds what it has no option for: the body cap while the body arrives, refusal
// of framing a proxy could read differently, the per-/64 connection policy, and absolute
// deadlines for a header block and a body.
class HttpServer {
public:
    static constexpr qsizetype maxBodyBytes = 64 * 1024;
    // Per connection, the library's arena for the request's header block, its own answer headers
    // and buffers: it bounds the header block (431) and what an unread connection can hold.
    static constexpr size_t connectionMemory = 16 * 1024;
    static constexpr int maxConnections = 4096;
    static constexpr int maxConnectionsPerPeer = 64; // the default; setMaxConnectionsPerPeer before start
    // Below this many the reserve would be too small to keep a few busy addresses from filling it.
    static constexpr int minConnections = 64;
    // The soft open-file limit goes up to the hard one; the connection cap is what then fits, with
    // room left for the database files, the library's own descriptors and the log. Throws, with a
    // sentence for the operator, when that is fewer than minConnections.
    static int connectionCapFromFileLimit(int threads);
    // A connection has this long for each header block (from its start or its last answer), and
    // the body the rest of requestDeadlineMs.
    static constexpr int headerDeadlineMs = 10'000;
    static constexpr int requestDeadlineMs = 30'000;
    // The GnuTLS priority string of HTTPS.
    static const char* const tlsPriorities;

    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    void setMaxConnectionsPerPeer(int n) { counts_.setMaxPerPeer(n); }
    void setMaxConnections(int n) { counts_.setMaxTotal(n); }
    int maxConnectionsTotal() const { return counts_.maxTotal(); }
    void setHeaderDeadlineMs(int ms) { headerDeadlineMs_ = ms; }
    // One line per request on stderr (on by default; the fuzz target turns it off).
    void setRequestLog(bool on) { requestLog_ = on; }
    // PEM texts; the server then speaks only HTTPS.
    void setTls(const QByteArray& certificatePem, const QByteArray& keyPem);
    bool tls() const { return !certificate_.isEmpty(); }

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return port_; }
    QString errorString() const { return error_; }
    // Starts the worker threads on the socket of listen().
    bool start(int threads, const HttpHandlerFactory& factory);
    void stop();

    struct Connection; // per TCP connection, shared with the library's callbacks
    struct Exchange;   // per request

private:
    friend struct Callbacks;
    void watch();

    HttpHandlerFactory factory_;
    ConnectionCounts counts_{maxConnections, maxConnectionsPerPeer};
    int headerDeadlineMs_ = headerDeadlineMs;
    bool requestLog_ = true;
    QByteArray certificate_, key_;
    int listenFd_ = -1;
    quint16 port_ = 0;
    QString error_;
    MHD_Daemon* daemon_ = nullptr;

    // Open connections and the deadline watcher.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::unordered_set<Connection*> open_;
    std::thread watcher_;
};

} // namespace velmor::backend
