#include "httpserver.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>

namespace velmor::backend {

QByteArray HttpRequest::header(const QByteArray& lowerName) const {
    for (const auto& [name, value] : headers)
        if (name == lowerName) return value;
    return {};
}

void HttpResponse::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    headers.append({name, value});
}

namespace {
// Every answer of ours is private to its caller and of the type it says.
HttpResponse withBody(int status, const QByteArray& body, const QByteArray& contentType) {
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.setHeader("Content-Type", contentType);
    r.setHeader("Cache-Control", "no-store");
    r.setHeader("X-Content-Type-Options", "nosniff");
    return r;
}
} // namespace

HttpResponse HttpResponse::json(int status, const QByteArray& compactJson) {
    return withBody(status, compactJson, "application/json; charset=utf-8");
}

HttpResponse HttpResponse::html(int status, const QByteArray& utf8) {
    return withBody(status, utf8, "text/html; charset=utf-8");
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Status";
    }
}

struct HttpWorker::Connection {
    QTcpSocket* socket = nullptr;
    QTimer deadline;
    QByteArray buffer;
    QByteArray peerKey;
    bool headerDone = false; // the current request's header block has arrived
    bool closing = false;
};

class HttpServer::Acceptor : public QTcpServer {
public:
    explicit Acceptor(HttpServer* owner)
        : QTcpServer(owner)
        , owner_(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override { owner_->accepted(descriptor); }

private:
    HttpServer* owner_;
};

HttpServer::HttpServer(QObject* parent)
    : QObject(parent)
    , acceptor_(new Acceptor(this)) {}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
    return acceptor_->listen(address, port);
}
quint16 HttpServer::port() const {
    return acceptor_->serverPort();
}
QString HttpServer::errorString() const {
    return acceptor_->errorString();
}

void HttpServer::start(int threads, const HttpHandlerFactory& factory) {
    for (int i = 0; i < std::max(1, threads); ++i) {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("http-%1").arg(i));
        auto* worker = new HttpWorker(factory, counts_);
        worker->moveToThread(thread);
        thread->start();
        threads_.append(thread);
        workers_.append(worker);
    }
}

void HttpServer::stop() {
    acceptor_->close();
    for (qsizetype i = 0; i < workers_.size(); ++i) {
        // The worker's handler and sockets belong to its thread; end them there.
        QMetaObject::invokeMethod(workers_[i], &HttpWorker::shutdown, Qt::BlockingQueuedConnection);
        threads_[i]->quit();
        threads_[i]->wait();
        delete workers_[i];
        delete threads_[i];
    }
    workers_.clear();
    threads_.clear();
}

bool ConnectionCounts::admit(const QByteArray& peerKey) {
    QMutexLocker lock(&mutex_);
    int& mine = perPeer_[peerKey];
    if (total_ >= maxTotal_ || mine >= maxPerPeer_) {
        if (mine == 0) perPeer_.remove(peerKey);
        return false;
    }
    ++total_;
    ++mine;
    return true;
}

void ConnectionCounts::release(const QByteArray& peerKey) {
    QMutexLocker lock(&mutex_);
    --total_;
    auto it = perPeer_.find(peerKey);
    if (it != perPeer_.end() && --*it <= 0) perPeer_.erase(it);
}

// The client address a connection is counted under: IPv4 whole, IPv6 by its /64.
static QByteArray peerKeyOf(qintptr descriptor) {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&ss), &len) != 0) return {};
    if (ss.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&ss);
        return QByteArray(reinterpret_cast<const char*>(&a->sin_addr), 4);
    }
    if (ss.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&ss);
        const char* bytes = reinterpret_cast<const char*>(&a->sin6_addr);
        if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr)) return QByteArray(bytes + 12, 4);
        return '6' + QByteArray(bytes, 8);
    }
    return {};
}

void HttpServer::accepted(qintptr descriptor) {
    const QByteArray peerKey = peerKeyOf(descriptor);
    if (workers_.isEmpty() || !counts_.admit(peerKey)) {
        QTcpSocket refused;
        refused.setSocketDescriptor(descriptor);
        refused.abort();
        return;
    }
    HttpWorker* worker = workers_[next_++ % workers_.size()];
    QMetaObject::invokeMethod(
        worker, [worker, descriptor, peerKey] { worker->adopt(descriptor, peerKey); }, Qt::QueuedConnection);
}

HttpWorker::HttpWorker(HttpHandlerFactory factory, ConnectionCounts& counts)
    : factory_(std::move(factory))
    , counts_(counts) {}

HttpWorker::~HttpWorker() = default;

void HttpWorker::shutdown() {
    for (Connection* c : QSet<Connection*>(connections_)) {
        c->socket->abort();
        drop(c);
    }
    handler_ = nullptr;
}

void HttpWorker::adopt(qintptr descriptor, const QByteArray& peerKey) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        counts_.release(peerKey);
        delete socket;
        return;
    }
    if (!handler_) {
        try {
            handler_ = factory_();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "worker error: %s\n", e.what());
        }
    }
    auto* c = new Connection;
    c->socket = socket;
    c->peerKey = peerKey;
    connections_.insert(c);
    c->deadline.setSingleShot(true);
    // Qt stops reading from the kernel once this much is buffered: a peer cannot make the
    // server hold more than a request's worth of its input.
    socket->setReadBufferSize(HttpServer::maxInputBytes);
    connect(&c->deadline, &QTimer::timeout, socket, [this, c] {
        // A peer that leaves its answers unread gets no further one.
        if (!c->buffer.isEmpty() && !c->closing && c->socket->bytesToWrite() == 0) {
            finish(c, nullptr,
                   HttpResponse::json(408, R"({"error":"timeout","message":"İstek zaman aşımına uğradı"})"),
                   false, 0);
        } else {
            c->socket->abort();
        }
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, c] { readFrom(c); });
    // Parsing paused while the queued answers were over the cap; go on once the peer reads.
    connect(socket, &QTcpSocket::bytesWritten, this, [this, c] {
        if (c->socket && c->socket->bytesToWrite() <= HttpServer::maxQueuedOutput) readFrom(c);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, c] { drop(c); });
    c->deadline.start(HttpServer::headerDeadlineMs);
}

void HttpWorker::drop(Connection* c) {
    if (!c->socket) return;
    counts_.release(c->peerKey);
    connections_.remove(c);
    c->deadline.stop();
    c->socket->deleteLater();
    c->socket = nullptr;
    // The timer and lambdas belong to the socket's lifetime; free the rest once the loop is back.
    QTimer::singleShot(0, this, [c] { delete c; });
}

static HttpResponse errorResponse(int status, const char* code, const QString& message) {
    QByteArray body = "{\"error\":\"" + QByteArray(code) + "\",\"message\":\"" + message.toUtf8() + "\"}";
    return HttpResponse::json(status, body);
}

static bool isTokenChar(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           (ch != 0 && std::strchr("!#$%&'*+-.^_`|~", ch) != nullptr);
}

// "HTTP/" digit "." digit; other versions of that shape are answered 505, anything else 400.
static bool isHttpVersion(const QByteArray& v) {
    return v.size() == 8 && v.startsWith("HTTP/") && v[5] >= '0' && v[5] <= '9' && v[6] == '.' &&
           v[7] >= '0' && v[7] <= '9';
}

// Field values lose the spaces and tabs around them, nothing else.
static QByteArray trimmedOws(const QByteArray& v) {
    qsizetype b = 0, e = v.size();
    while (b < e && (v[b] == ' ' || v[b] == '\t'))
        ++b;
    while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\t'))
        --e;
    return v.mid(b, e - b);
}

void HttpWorker::readFrom(Connection* c) {
    if (!c->socket || c->closing) return;
    while (!c->closing) {
        if (c->socket->bytesToWrite() > HttpServer::maxQueuedOutput) return;
        const qsizetype room = HttpServer::maxInputBytes - c->buffer.size();
        if (room > 0 && c->socket->bytesAvailable() > 0) c->buffer.append(c->socket->read(room));
        // Empty lines before a request line are allowed (some clients send CRLF after a body).
        while (c->buffer.startsWith("\r\n"))
            c->buffer.remove(0, 2);
        if (c->buffer.isEmpty()) return;
        QElapsedTimer clock;
        clock.start();
        const qsizetype headerEnd = c->buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (c->buffer.size() > HttpServer::maxHeaderBytes)
                finish(c, nullptr,
                       errorResponse(431, "header_too_large", QStringLiteral("İstek başlığı çok büyük")),
                       false, 0);
            return;
        }
        if (headerEnd > HttpServer::maxHeaderBytes) {
            finish(c, nullptr,
                   errorResponse(431, "header_too_large", QStringLiteral("İstek başlığı çok büyük")), false,
                   0);
            return;
        }
        // Lines end in CRLF only, and every field is read one way: a proxy in front that reads
        // them another way must not see a different request boundary than this server does.
        const QByteArray block = c->buffer.left(headerEnd);
        const QList<QByteArray> lines = block.split('\n');
        const auto badRequest = [&](const HttpRequest* r) {
            finish(c, r, errorResponse(400, "bad_request", QStringLiteral("Geçersiz istek")), false,
                   clock.nsecsElapsed());
        };
        bool framed = true;
        for (qsizetype i = 0; i < lines.size() && framed; ++i) {
            // Every line but the last came with its LF and must end in CR; no CR elsewhere.
            const QByteArray& l = lines[i];
            const bool last = i + 1 == lines.size();
            const qsizetype cr = l.indexOf('\r');
            framed = last ? cr < 0 : cr == l.size() - 1;
        }
        if (!framed) {
            badRequest(nullptr);
            return;
        }
        const QList<QByteArray> requestLine = lines.value(0).chopped(lines.size() > 1 ? 1 : 0).split(' ');
        HttpRequest request;
        request.peer = c->socket->peerAddress();
        if (requestLine.size() != 3 || !requestLine[1].startsWith('/') || !isHttpVersion(requestLine[2])) {
            badRequest(nullptr);
            return;
        }
        request.method = requestLine[0];
        const bool tokenMethod = !request.method.isEmpty() && request.method.size() <= 16 &&
                                 std::all_of(request.method.begin(), request.method.end(),
                                             [](char ch) { return ch >= 'A' && ch <= 'Z'; });
        if (!tokenMethod) {
            badRequest(nullptr);
            return;
        }
        if (requestLine[2] != "HTTP/1.0" && requestLine[2] != "HTTP/1.1") {
            finish(c, nullptr,
                   errorResponse(505, "http_version", QStringLiteral("Bu HTTP sürümü desteklenmiyor")), false,
                   0);
            return;
        }
        const bool http10 = requestLine[2] == "HTTP/1.0";
        const QByteArray target = requestLine[1];
        const qsizetype q = target.indexOf('?');
        request.path = QUrl::fromPercentEncoding(target.left(q < 0 ? target.size() : q));
        if (q >= 0) request.query = QUrlQuery(QString::fromUtf8(target.mid(q + 1)));
        bool badHeader = false;
        int lengthFields = 0;
        bool transferEncoding = false;
        for (qsizetype i = 1; i < lines.size() && !badHeader; ++i) {
            const QByteArray line = i + 1 < lines.size() ? lines[i].chopped(1) : lines[i];
            // A name right up to the colon; continuation lines (obs-fold) are refused.
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(std::max<qsizetype>(colon, 0));
            if (colon <= 0 || !std::all_of(name.begin(), name.end(), isTokenChar)) {
                badHeader = true;
                break;
            }
            const QByteArray lower = name.toLower();
            if (lower == "content-length") ++lengthFields;
            if (lower == "transfer-encoding") transferEncoding = true;
            request.headers.append({lower, trimmedOws(line.mid(colon + 1))});
        }
        if (badHeader || lengthFields > 1) {
            badRequest(nullptr);
            return;
        }
        if (transferEncoding) {
            finish(c, &request,
                   errorResponse(411, "length_required", QStringLiteral("İstek gövdesinin uzunluğu gerekli")),
                   false, clock.nsecsElapsed());
            return;
        }
        qint64 length = 0;
        if (lengthFields == 1) {
            // Digits only: no sign, no spaces inside, no hex; 18 digits cannot overflow.
            const QByteArray lengthText = request.header("content-length");
            const bool digits = !lengthText.isEmpty() && lengthText.size() <= 18 &&
                                std::all_of(lengthText.begin(), lengthText.end(),
                                            [](char ch) { return ch >= '0' && ch <= '9'; });
            if (!digits) {
                badRequest(&request);
                return;
            }
            length = lengthText.toLongLong();
        }
        if (length > HttpServer::maxBodyBytes) {
            // Answer before reading the body and close: the peer's remaining bytes are never buffered.
            finish(c, &request,
                   errorResponse(413, "payload_too_large", QStringLiteral("İstek gövdesi çok büyük")), false,
                   clock.nsecsElapsed());
            return;
        }
        const qsizetype bodyStart = headerEnd + 4;
        if (c->buffer.size() - bodyStart < length) {
            // The header block is in: the body may use the rest of the request's time.
            if (!c->headerDone) {
                c->headerDone = true;
                c->deadline.start(HttpServer::requestDeadlineMs - HttpServer::headerDeadlineMs);
            }
            return; // wait for the rest
        }
        c->headerDone = false;
        request.body = c->buffer.mid(bodyStart, length);
        c->buffer.remove(0, bodyStart + length);

        const QByteArray connection = request.header("connection").toLower();
        const bool keepAlive = http10 ? connection.contains("keep-alive") : !connection.contains("close");
        HttpResponse response;
        try {
            if (!handler_) throw std::runtime_error("no handler in this worker");
            if (request.method == "HEAD") {
                // Answered as the GET would be; finish() leaves the body out.
                HttpRequest asGet = request;
                asGet.method = "GET";
                response = handler_(asGet);
            } else {
                response = handler_(request);
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "request error: %s\n", e.what());
            response = errorResponse(500, "server_error", QStringLiteral("Sunucu hatası"));
        }
        finish(c, &request, std::move(response), keepAlive, clock.nsecsElapsed());
    }
}

// Paths are logged percent-encoded so that no peer can write control characters into the log.
static QByteArray printable(const QString& path) {
    return QUrl::toPercentEncoding(path.left(200), "/-_.~");
}

void HttpWorker::finish(Connection* c, const HttpRequest* request, HttpResponse response, bool keepAlive,
                        qint64 elapsedNs) {
    if (!c->socket) return;
    QByteArray out;
    out.reserve(256 + response.body.size());
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    // HEAD: the same Content-Length, no body; the next pipelined answer follows directly.
    if (!request || request->method != "HEAD") out += response.body;
    c->socket->write(out);
    // One line per request; the query (activation codes) and headers (tokens) are left out.
    if (request)
        std::fprintf(stderr, "request: %s %s %d %.2f ms\n", request->method.left(16).constData(),
                     printable(request->path).constData(), response.status, double(elapsedNs) / 1e6);
    else
        std::fprintf(stderr, "request: - - %d\n", response.status);
    if (!keepAlive) {
        c->closing = true;
        c->buffer.clear();
        c->socket->disconnectFromHost();
    } else {
        c->deadline.start(HttpServer::headerDeadlineMs);
    }
}

} // namespace velmor::backend
