#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrlQuery>
#include <atomic>
#include <functional>

class QThread;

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

// Open connections over all workers, in total and per client address (an IPv6 client per /64),
// so that one client cannot take every slot.
class ConnectionCounts {
public:
    ConnectionCounts(int total, int perPeer)
        : maxTotal_(total)
        , maxPerPeer_(perPeer) {}
    bool admit(const QByteArray& peerKey);
    void setMaxPerPeer(int n) { maxPerPeer_ = n; }
    void release(const QByteArray& peerKey);

private:
    QMutex mutex_;
    const int maxTotal_;
    std::atomic<int> maxPerPeer_;
    int total_ = 0;
    QHash<QByteArray, int> perPeer_;
};

// The connections of one thread: parsing, caps, deadlines, keep-alive.
class HttpWorker : public QObject {
    Q_OBJECT
public:
    HttpWorker(HttpHandlerFactory factory, ConnectionCounts& counts);
    ~HttpWorker() override;
    void adopt(qintptr descriptor, const QByteArray& peerKey);
    void shutdown();

private:
    struct Connection;
    void readFrom(Connection* c);
    void finish(Connection* c, const HttpRequest* request, HttpResponse response, bool keepAlive,
                qint64 elapsedNs);
    void drop(Connection* c);

    HttpHandlerFactory factory_;
    HttpHandler handler_;
    ConnectionCounts& counts_;
    QSet<Connection*> connections_;
};

// A small HTTP/1.1 server: Content-Length bodies only, keep-alive, hard caps on the
// header block and the body, and a deadline for every request so idle or slow peers
// cannot hold connections for ever. One thread accepts; connections are handed round
// to the worker threads.
class HttpServer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxHeaderBytes = 16 * 1024;
    static constexpr qsizetype maxBodyBytes = 64 * 1024;
    static constexpr int requestDeadlineMs = 30'000;
    static constexpr int maxConnections = 4096;
    static constexpr int maxConnectionsPerPeer = 64; // the default; setMaxConnectionsPerPeer before start
    void setMaxConnectionsPerPeer(int n) { counts_.setMaxPerPeer(n); }
    // A connection has this long for each header block; the body may take the rest of
    // requestDeadlineMs.
    static constexpr int headerDeadlineMs = 10'000;
    // Answers queued for a peer that does not read them: past this, no further request on that
    // connection is read or parsed until the peer has taken some of them.
    static constexpr qint64 maxQueuedOutput = 256 * 1024;
    // Unparsed input held per connection: the largest request that can be answered.
    static constexpr qsizetype maxInputBytes = maxHeaderBytes + 4 + maxBodyBytes;

    explicit HttpServer(QObject* parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const;
    // Starts the workers; connections accepted before are served once they run.
    void start(int threads, const HttpHandlerFactory& factory);
    void stop();

private:
    class Acceptor;
    void accepted(qintptr descriptor);

    Acceptor* acceptor_;
    QList<QThread*> threads_;
    QList<HttpWorker*> workers_;
    ConnectionCounts counts_{maxConnections, maxConnectionsPerPeer};
    qsizetype next_ = 0;
};

// The reason phrase of the status codes this service answers with.
QByteArray reasonPhrase(int status);

} // namespace velmor::backend
