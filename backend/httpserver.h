#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <functional>

class QTcpServer;
class QTcpSocket;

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

// A small HTTP/1.1 server: Content-Length bodies only, keep-alive, hard caps on the
// header block and the body, and a deadline for every request so idle or slow peers
// cannot hold connections for ever.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    static constexpr qsizetype maxHeaderBytes = 16 * 1024;
    static constexpr qsizetype maxBodyBytes = 64 * 1024;
    static constexpr int requestDeadlineMs = 30'000;
    static constexpr int maxConnections = 4096;

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const;

private:
    struct Connection;
    void accept();
    void readFrom(Connection* c);
    void finish(Connection* c, const HttpRequest* request, HttpResponse response, bool keepAlive,
                qint64 elapsedNs);
    void drop(Connection* c);

    Handler handler_;
    QTcpServer* server_;
    int open_ = 0;
};

// The reason phrase of the status codes this service answers with.
QByteArray reasonPhrase(int status);

} // namespace velmor::backend
