// SPDX-License-Identifier: GPL-3.0-or-later
#include "httpserver.h"

#include <QElapsedTimer>
#include <QUrl>
#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <gnutls/gnutls.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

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

qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

HttpResponse errorResponse(int status, const char* code, const QString& message) {
    QByteArray body = "{\"error\":\"" + QByteArray(code) + "\",\"message\":\"" + message.toUtf8() + "\"}";
    return HttpResponse::json(status, body);
}

// Paths are logged percent-encoded so that no peer can write control characters into the log.
QByteArray printable(const QString& path) {
    return QUrl::toPercentEncoding(path.left(200), "/-_.~");
}

// The handler of the worker thread this runs in; made on the thread's first request and ended
// when the library ends the thread.
struct ThreadHandler {
    const void* owner = nullptr;
    HttpHandler handler;
};
thread_local ThreadHandler threadHandler;

} // namespace

HttpResponse HttpResponse::json(int status, const QByteArray& compactJson) {
    return withBody(status, compactJson, "application/json; charset=utf-8");
}

HttpResponse HttpResponse::html(int status, const QByteArray& utf8) {
    return withBody(status, utf8, "text/html; charset=utf-8");
}

bool ConnectionCounts::roomLocked(int mine) const {
    const int total = maxTotal_;
    const int open = total - reserveOf(total);
    const bool room = total_ < open || (total_ < total && mine < lightClientsOf(total));
    return room && mine < maxPerPeer_;
}

bool ConnectionCounts::hasRoom(const QByteArray& peerKey) {
    QMutexLocker lock(&mutex_);
    return roomLocked(perPeer_.value(peerKey, 0));
}

bool ConnectionCounts::admit(const QByteArray& peerKey) {
    QMutexLocker lock(&mutex_);
    auto it = perPeer_.find(peerKey);
    if (!roomLocked(it == perPeer_.end() ? 0 : *it)) return false;
    ++total_;
    if (it == perPeer_.end())
        perPeer_.insert(peerKey, 1);
    else
        ++*it;
    return true;
}

void ConnectionCounts::release(const QByteArray& peerKey) {
    QMutexLocker lock(&mutex_);
    --total_;
    auto it = perPeer_.find(peerKey);
    if (it != perPeer_.end() && --*it <= 0) perPeer_.erase(it);
}

int ConnectionCounts::total() {
    QMutexLocker lock(&mutex_);
    return total_;
}

QByteArray peerKeyOf(const void* sockaddrPtr) {
    const auto* sa = static_cast<const sockaddr*>(sockaddrPtr);
    if (!sa) return {};
    if (sa->sa_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(sa);
        return QByteArray(reinterpret_cast<const char*>(&a->sin_addr), 4);
    }
    if (sa->sa_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(sa);
        const char* bytes = reinterpret_cast<const char*>(&a->sin6_addr);
        if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr)) return QByteArray(bytes + 12, 4);
        return '6' + QByteArray(bytes, 8);
    }
    return {};
}

// The request framing as the peer sent it, read byte by byte before the library parses it. The
// library's parser takes a bare LF as a line end and reads fields and the request target as C
// strings (a NUL ends them early, the rest of the line is lost), so a proxy in front could find
// another request in the same bytes; this reading refuses those shapes. It keeps only a few bytes
// of the current line and follows the bodies by their length to find the next request.
void FramingScan::feed(char* data, size_t size) {
    size_t i = 0;
    while (i < size && bad < 0) {
        if (bodyLeft > 0) {
            const size_t take = size_t(std::min<qint64>(bodyLeft, qint64(size - i)));
            bodyLeft -= qint64(take);
            i += take;
            if (bodyLeft == 0) nextRequest();
            continue;
        }
        const char c = data[i];
        if (afterCr) {
            afterCr = false;
            if (c != '\n') return fail();
            endLine();
            ++i;
            continue;
        }
        if (c == '\r') {
            afterCr = true;
        } else if (c == '\n' || c == '\0') {
            return fail();
        } else {
            if (lineLength == 0) lineStart = data + i; // only while this chunk is being read
            if (lineLength < qsizetype(sizeof line)) line[lineLength] = c;
            ++lineLength;
        }
        ++i;
    }
    lineStart = nullptr; // the next chunk is another buffer
}

void FramingScan::endLine() {
    const qsizetype n = lineLength;
    char* start = lineStart;
    lineLength = 0;
    lineStart = nullptr;
    if (n == 0) {
        if (beforeRequestLine) return; // empty lines before a request are skipped, as the library does
        if (unframed) {
            bad = INT_MAX; // refused anyway (chunked): nothing after it is read
            return;
        }
        if (lengthSeen && length > 0) {
            bodyLeft = length;
            return;
        }
        nextRequest();
        return;
    }
    if (beforeRequestLine) {
        beforeRequestLine = false;
        return;
    }
    const auto named = [&](const char* name) {
        const qsizetype k = qsizetype(std::strlen(name));
        return n > k && qstrnicmp(line, name, size_t(k)) == 0 && line[k] == ':';
    };
    if (named("transfer-encoding")) unframed = true;
    if (!named("content-length")) return;
    // Digits only, nothing around them but the spaces after the colon; one field only.
    qsizetype p = qsizetype(std::strlen("content-length")) + 1;
    while (p < n && p < qsizetype(sizeof line) && (line[p] == ' ' || line[p] == '\t'))
        ++p;
    qint64 value = 0;
    qsizetype digits = 0;
    for (; p < n && p < qsizetype(sizeof line) && line[p] >= '0' && line[p] <= '9'; ++p, ++digits)
        if (digits < 18) value = value * 10 + (line[p] - '0'); // more are refused below
    if (digits == 0 || digits > 18 || p != n || lengthSeen) {
        // The library would answer this field itself, and then answer it once more: the field is
        // renamed in what it reads, so that the refusal is ours and one.
        if (start) start[0] = 'X';
        return fail();
    }
    lengthSeen = true;
    length = value;
}

void FramingScan::nextRequest() {
    ++request;
    beforeRequestLine = true;
    lengthSeen = false;
    unframed = false;
    length = 0;
    bodyLeft = 0;
}

namespace {

// The connections being read, by socket: the library's reads of a socket go through recv() (plain
// HTTP) or gnutls_record_recv() (HTTPS), both taken here on their way in.
constexpr int framingSlots = 1 << 16;
std::atomic<FramingScan*> framingBySocket[framingSlots];

FramingScan* framingOf(int fd, bool tls) {
    if (fd < 0 || fd >= framingSlots) return nullptr;
    FramingScan* f = framingBySocket[fd].load(std::memory_order_acquire);
    return f && f->tls == tls ? f : nullptr;
}

} // namespace

struct HttpServer::Connection {
    QByteArray peerKey;
    QHostAddress peer;
    int fd = -1;
    bool counted = false; // holds a slot in the server's counts
    int requests = 0;     // begun on this connection
    FramingScan framing;
    // Steady-clock time by which the current stage must be over; 0 while the server itself
    // holds the turn (a handler running).
    std::atomic<qint64> deadline{0};
};

struct HttpServer::Exchange {
    QByteArray target; // as sent: path and query, still percent-encoded
    QElapsedTimer clock;
    HttpRequest request;
    bool begun = false;
    bool logged = false;
    int index = -1; // of this request on its connection
    int refusal = 0; // a status to answer with instead of the handler
    const char* refusalCode = nullptr;
    QString refusalMessage;
};

// The library's callbacks, in one place with access to the server.
struct Callbacks {
    static constexpr qint64 halfClosedGraceMs = 20;

    static HttpServer* server(void* cls) { return static_cast<HttpServer*>(cls); }

    // Only a look: the library may still drop the connection before it starts (a TLS session or
    // memory it cannot get) without telling us, so the slot is taken when it has started.
    static MHD_Result accept(void* cls, const sockaddr* addr, socklen_t) {
        return server(cls)->counts_.hasRoom(peerKeyOf(addr)) ? MHD_YES : MHD_NO;
    }

    static void connection(void* cls, MHD_Connection* c, void** socketContext,
                           MHD_ConnectionNotificationCode code) {
        HttpServer* s = server(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* conn = new HttpServer::Connection;
            const MHD_ConnectionInfo* a = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            const MHD_ConnectionInfo* fd = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
            if (a && a->client_addr) {
                conn->peerKey = peerKeyOf(a->client_addr);
                conn->peer = QHostAddress(a->client_addr);
            }
            conn->fd = fd ? fd->connect_fd : -1;
            conn->deadline = steadyMs() + s->headerDeadlineMs_;
            conn->framing.tls = s->tls();
            // Another worker may have taken the last slot since the look at accept: this one ends
            // unanswered, as a refused one would. So does one whose framing could not be read.
            const bool readable = conn->fd >= 0 && conn->fd < framingSlots;
            conn->counted = readable && s->counts_.admit(conn->peerKey);
            if (conn->counted)
                framingBySocket[conn->fd].store(&conn->framing, std::memory_order_release);
            else if (conn->fd >= 0)
                ::shutdown(conn->fd, SHUT_RDWR);
            *socketContext = conn;
            std::lock_guard lock(s->mutex_);
            s->open_.insert(conn);
            return;
        }
        auto* conn = static_cast<HttpServer::Connection*>(*socketContext);
        if (!conn) return;
        {
            // The socket stays open until this returns: the watcher never touches a reused one.
            std::lock_guard lock(s->mutex_);
            s->open_.erase(conn);
        }
        if (conn->counted) {
            framingBySocket[conn->fd].store(nullptr, std::memory_order_release);
            s->counts_.release(conn->peerKey);
        }
        delete conn;
        *socketContext = nullptr;
    }

    static HttpServer::Connection* connectionOf(MHD_Connection* c) {
        const MHD_ConnectionInfo* i = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return i ? static_cast<HttpServer::Connection*>(i->socket_context) : nullptr;
    }

    static void* uri(void* cls, const char* target, MHD_Connection* c) {
        // A request has begun: its header block has the header deadline.
        auto* e = new HttpServer::Exchange;
        if (HttpServer::Connection* conn = connectionOf(c)) {
            conn->deadline = steadyMs() + server(cls)->headerDeadlineMs_;
            e->index = conn->requests++;
        }
        e->clock.start();
        e->target = QByteArray(target);
        return e;
    }

    struct HeaderScan {
        HttpRequest* request;
        bool malformed = false;
    };

    static bool isTokenChar(char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               (ch != 0 && std::strchr("!#$%&'*+-.^_`|~", ch) != nullptr);
    }

    // The library reads a header block in place, ending every line with two zero bytes where its CR
    // and LF were and the name with one where its colon was. A line it did not read that way (a
    // bare LF as line end, a folded continuation, which it joins onto the name elsewhere in its
    // arena) is refused here: a proxy in front could read such a block with other bounds.
    static bool readInPlace(const char* key, size_t keySize, const char* value, size_t valueSize) {
        if (!key || !value || value < key + keySize + 1 || value > key + keySize + 1 + 256) return false;
        if (key[-1] != '\0' || key[-2] != '\0' || value[valueSize] != '\0' || value[valueSize + 1] != '\0')
            return false;
        if (key[keySize] != '\0') return false;
        for (const char* p = key + keySize + 1; p < value; ++p)
            if (*p != ' ' && *p != '\t') return false;
        return true;
    }

    static MHD_Result header(void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value,
                             size_t valueSize) {
        auto* scan = static_cast<HeaderScan*>(cls);
        const QByteArray name(key, qsizetype(keySize));
        QByteArray v(value ? value : "", value ? qsizetype(valueSize) : 0);
        const bool tokenName = !name.isEmpty() && std::all_of(name.begin(), name.end(), isTokenChar);
        // No control characters in a value but tabs (a bare CR above all).
        const bool cleanValue = std::all_of(v.begin(), v.end(), [](char ch) {
            return ch == '\t' || (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f);
        });
        if (!tokenName || !cleanValue || !readInPlace(key, keySize, value, valueSize)) scan->malformed = true;
        // Field values lose the spaces and tabs around them, nothing else.
        qsizetype b = 0, e = v.size();
        while (b < e && (v[b] == ' ' || v[b] == '\t'))
            ++b;
        while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\t'))
            --e;
        scan->request->headers.append({name.toLower(), v.mid(b, e - b)});
        return MHD_YES;
    }

    // A Host value as RFC 3986 writes an authority without user information: a name (letters,
    // digits, "-._~", sub-delimiters, %XX) or a bracketed IP literal, then an optional port.
    static bool validHost(const QByteArray& h) {
        qsizetype i = 0;
        const qsizetype n = h.size();
        const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        if (n > 0 && h[0] == '[') {
            const qsizetype close = h.indexOf(']');
            if (close < 2) return false;
            for (i = 1; i < close; ++i)
                if (!hex(h[i]) && h[i] != ':' && h[i] != '.') return false;
            i = close + 1;
        } else {
            for (; i < n && h[i] != ':'; ++i) {
                const char c = h[i];
                if (c == '%') {
                    if (i + 2 >= n || !hex(h[i + 1]) || !hex(h[i + 2])) return false;
                    i += 2;
                } else if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("-._~!$&'()*+,;=", c)) {
                    return false;
                }
            }
        }
        if (i == n) return true;
        if (h[i] != ':' || n - i - 1 > 5) return false;
        return std::all_of(h.begin() + i + 1, h.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    // What the library lets through but a proxy in front might read another way, and what this
    // service does not take: answered before any body is read.
    static void screen(HttpServer::Exchange& e) {
        int lengths = 0, hosts = 0;
        bool transferEncoding = false, badHost = false;
        QByteArray lengthText;
        for (const auto& [name, value] : e.request.headers) {
            if (name == "content-length") {
                ++lengths;
                lengthText = value;
            }
            if (name == "transfer-encoding") transferEncoding = true;
            if (name == "host") {
                ++hosts;
                badHost = badHost || !validHost(value);
            }
        }
        const auto refuse = [&e](int status, const char* code, const QString& message) {
            e.refusal = status;
            e.refusalCode = code;
            e.refusalMessage = message;
        };
        // Chunked bodies are refused: every client of ours sends a length, and one framing only
        // leaves nothing for a proxy to read differently.
        if (transferEncoding) {
            refuse(411, "length_required", QStringLiteral("İstek gövdesinin uzunluğu gerekli"));
            return;
        }
        // Digits only: no sign, no spaces inside, no list; 18 digits cannot overflow.
        const bool digits =
            !lengthText.isEmpty() && lengthText.size() <= 18 &&
            std::all_of(lengthText.begin(), lengthText.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        // One Host naming a host: a second one, or user information ("evil@x"), is read as another
        // host by some proxies.
        if (lengths > 1 || (lengths == 1 && !digits) || hosts > 1 || badHost) {
            refuse(400, "bad_request", QStringLiteral("Geçersiz istek"));
            return;
        }
        if (lengths == 1 && lengthText.toLongLong() > HttpServer::maxBodyBytes)
            refuse(413, "payload_too_large", QStringLiteral("İstek gövdesi çok büyük"));
    }

    static HttpResponse run(HttpServer* s, const HttpRequest& request) {
        ThreadHandler& mine = threadHandler;
        // Made again after a failure (the database away at the first request, say).
        if (mine.owner != s || !mine.handler) {
            mine.owner = s;
            try {
                mine.handler = s->factory_();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "worker error: %s\n", e.what());
                mine.handler = nullptr;
            }
        }
        try {
            if (!mine.handler) throw std::runtime_error("no handler in this worker");
            if (request.method == "HEAD") {
                // Answered as the GET would be; the library leaves the body out.
                HttpRequest asGet = request;
                asGet.method = "GET";
                return mine.handler(asGet);
            }
            return mine.handler(request);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "request error: %s\n", e.what());
            return errorResponse(500, "server_error", QStringLiteral("Sunucu hatası"));
        }
    }

    static MHD_Result send(HttpServer* s, MHD_Connection* c, HttpServer::Exchange& e, HttpResponse response,
                           bool close) {
        auto* body = new QByteArray(std::move(response.body));
        MHD_Response* r = MHD_create_response_from_buffer_with_free_callback_cls(
            size_t(body->size()), body->data(), [](void* p) { delete static_cast<QByteArray*>(p); }, body);
        if (!r) {
            delete body;
            return MHD_NO;
        }
        for (const auto& [name, value] : response.headers)
            MHD_add_response_header(r, name.constData(), value.constData());
        if (close) MHD_add_response_header(r, "Connection", "close");
        const MHD_Result queued = MHD_queue_response(c, unsigned(response.status), r);
        MHD_destroy_response(r);
        // One line per request; the query (activation codes) and headers (tokens) are left out.
        if (s->requestLog_)
            std::fprintf(stderr, "request: %s %s %d %.2f ms\n", e.request.method.left(16).constData(),
                         printable(e.request.path).constData(), response.status,
                         double(e.clock.nsecsElapsed()) / 1e6);
        e.logged = true;
        return queued;
    }

    static MHD_Result request(void* cls, MHD_Connection* c, const char*, const char* method, const char*,
                              const char* upload, size_t* uploadSize, void** requestContext) {
        HttpServer* s = server(cls);
        auto* e = static_cast<HttpServer::Exchange*>(*requestContext);
        if (!e) return MHD_NO;
        HttpServer::Connection* conn = connectionOf(c);
        if (!e->begun) {
            e->begun = true;
            HttpRequest& r = e->request;
            r.method = QByteArray(method);
            const qsizetype q = e->target.indexOf('?');
            r.path = QUrl::fromPercentEncoding(e->target.left(q < 0 ? e->target.size() : q));
            if (q >= 0) r.query = QUrlQuery(QString::fromUtf8(e->target.mid(q + 1)));
            HeaderScan scan{&r};
            MHD_get_connection_values_n(c, MHD_HEADER_KIND, &Callbacks::header, &scan);
            if (conn) {
                r.peer = conn->peer;
                // The header block is in: the body may use the rest of the request's time.
                conn->deadline = steadyMs() + HttpServer::requestDeadlineMs - s->headerDeadlineMs_;
            }
            if (scan.malformed || (conn && e->index >= conn->framing.bad && conn->framing.bad >= 0)) {
                e->refusal = 400;
                e->refusalCode = "bad_request";
                e->refusalMessage = QStringLiteral("Geçersiz istek");
            } else {
                screen(*e);
            }
            if (e->refusal)
                return send(s, c, *e, errorResponse(e->refusal, e->refusalCode, e->refusalMessage), true);
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            // Only reached with a length within the cap; a body past it is refused all the same.
            if (e->request.body.size() + qsizetype(*uploadSize) > HttpServer::maxBodyBytes) {
                *uploadSize = 0;
                return send(
                    s, c, *e,
                    errorResponse(413, "payload_too_large", QStringLiteral("İstek gövdesi çok büyük")), true);
            }
            e->request.body.append(upload, qsizetype(*uploadSize));
            *uploadSize = 0;
            return MHD_YES;
        }
        if (conn) conn->deadline = 0;
        HttpResponse response = run(s, e->request);
        // The peer has the idle time to take the answer and send its next request.
        if (conn) conn->deadline = steadyMs() + s->headerDeadlineMs_;
        return send(s, c, *e, std::move(response), false);
    }

    static void completed(void* cls, MHD_Connection* c, void** requestContext, MHD_RequestTerminationCode) {
        auto* e = static_cast<HttpServer::Exchange*>(*requestContext);
        if (!e) return;
        if (!e->logged && server(cls)->requestLog_)
            std::fprintf(stderr, "request: - - refused by the HTTP layer\n");
        delete e;
        *requestContext = nullptr;
        HttpServer::Connection* conn = connectionOf(c);
        if (!conn) return;
        // A peer that half-closed after its requests has them all answered by now, unless the next
        // one is already being read, which re-arms the deadline: the watcher then closes the
        // connection instead of leaving it to the idle time-out.
        char probe;
        const bool peerDone = conn->fd >= 0 && ::recv(conn->fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
        if (!peerDone) {
            conn->deadline = steadyMs() + server(cls)->headerDeadlineMs_;
            return;
        }
        HttpServer* s = server(cls);
        std::lock_guard lock(s->mutex_);
        conn->deadline = steadyMs() + halfClosedGraceMs;
        s->wake_.notify_one();
    }

    static void log(void* cls, const char* format, va_list ap) {
        if (!server(cls)->requestLog_) return;
        char line[512];
        std::vsnprintf(line, sizeof line, format, ap);
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        for (char& ch : text)
            if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
        std::fprintf(stderr, "http: %s\n", text.c_str());
    }
};

// GnuTLS's defaults less what has no forward secrecy or is past its time: TLS 1.2 and 1.3 only, and
// no static RSA key exchange (a stolen server key would open every recorded session).
const char* const HttpServer::tlsPriorities = "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:-RSA:%SERVER_PRECEDENCE";

int HttpServer::connectionCapFromFileLimit(int threads) {
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return maxConnections;
    if (lim.rlim_cur < lim.rlim_max) {
        rlimit raised = lim;
        raised.rlim_cur = lim.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) lim = raised;
    }
    if (lim.rlim_cur == RLIM_INFINITY) return maxConnections;
    const rlim_t others = 32 + 8 * rlim_t(threads);
    const rlim_t room = lim.rlim_cur > others ? lim.rlim_cur - others : 0;
    if (room < rlim_t(minConnections))
        throw std::runtime_error(
            "the open-file limit of " + std::to_string(lim.rlim_cur) + " leaves room for " + std::to_string(room) +
            " connections, fewer than the " + std::to_string(minConnections) +
            " needed to keep a reserve for new clients; raise it to at least " +
            std::to_string(others + rlim_t(minConnections)) + " (ulimit -n, or LimitNOFILE= in a systemd unit)" +
            (threads > 1 ? " or use fewer --threads" : ""));
    return int(std::min<rlim_t>(maxConnections, room));
}

HttpServer::HttpServer() = default;

HttpServer::~HttpServer() {
    stop();
    if (listenFd_ >= 0) ::close(listenFd_);
}

void HttpServer::setTls(const QByteArray& certificatePem, const QByteArray& keyPem) {
    certificate_ = certificatePem;
    key_ = keyPem;
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
    sockaddr_storage ss{};
    socklen_t len = 0;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(port);
        const Q_IPV6ADDR v6 = address.toIPv6Address();
        std::memcpy(&a->sin6_addr, &v6, 16);
        len = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&ss);
        a->sin_family = AF_INET;
        a->sin_port = htons(port);
        a->sin_addr.s_addr = htonl(address.toIPv4Address());
        len = sizeof *a;
    }
    const int fd = ::socket(ss.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (ss.ss_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(fd, 1024) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    len = sizeof ss;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
    port_ = ntohs(ss.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    listenFd_ = fd;
    return true;
}

bool HttpServer::start(int threads, const HttpHandlerFactory& factory) {
    if (listenFd_ < 0 || daemon_) {
        error_ = QStringLiteral("not listening");
        return false;
    }
    factory_ = factory;
    threads = std::max(1, threads);
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG;
    if (tls()) flags |= MHD_USE_TLS;
    QList<MHD_OptionItem> options{
        {MHD_OPTION_EXTERNAL_LOGGER, intptr_t(&Callbacks::log), this},
        {MHD_OPTION_LISTEN_SOCKET, listenFd_, nullptr},
        // The library's own cap, the same as ours; per address it is our accept policy (/64s
        // and the reserve, which the library's per-address limit has no notion of).
        {MHD_OPTION_CONNECTION_LIMIT, counts_.maxTotal(), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, std::max(1, headerDeadlineMs_ / 1000), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, intptr_t(connectionMemory), nullptr},
        {MHD_OPTION_STRICT_FOR_CLIENT, 1, nullptr},
        {MHD_OPTION_NOTIFY_CONNECTION, intptr_t(&Callbacks::connection), this},
        {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&Callbacks::completed), this},
        {MHD_OPTION_URI_LOG_CALLBACK, intptr_t(&Callbacks::uri), this},
    };
    if (threads > 1) options.append({MHD_OPTION_THREAD_POOL_SIZE, threads, nullptr});
    if (tls()) {
        options.append({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(certificate_.constData())});
        options.append({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(key_.constData())});
        options.append({MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(tlsPriorities)});
    }
    options.append({MHD_OPTION_END, 0, nullptr});
    daemon_ = MHD_start_daemon(flags, 0, &Callbacks::accept, this, &Callbacks::request, this,
                               MHD_OPTION_ARRAY, options.data(), MHD_OPTION_END);
    if (!daemon_) {
        error_ =
            tls() ? QStringLiteral("the HTTP library did not start (is the certificate and key pair valid?)")
                  : QStringLiteral("the HTTP library did not start");
        return false;
    }
    listenFd_ = -1; // the library's now; it closes it when it stops
    stopping_ = false;
    watcher_ = std::thread([this] { watch(); });
    return true;
}

// Ends connections whose header block or body is overdue: the library's own timeout only counts
// silence, and a peer sending a byte now and then would otherwise hold its slot for ever.
void HttpServer::watch() {
    std::unique_lock lock(mutex_);
    qint64 next = steadyMs() + 250;
    while (!stopping_) {
        wake_.wait_for(lock, std::chrono::milliseconds(std::clamp<qint64>(next - steadyMs(), 1, 250)));
        const qint64 now = steadyMs();
        next = now + 250;
        for (Connection* c : open_) {
            const qint64 due = c->deadline;
            if (due == 0 || c->fd < 0) continue;
            if (due <= now) {
                ::shutdown(c->fd, SHUT_RDWR);
                c->deadline = 0;
            } else {
                next = std::min(next, due);
            }
        }
    }
}

void HttpServer::stop() {
    if (!daemon_) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
    // Joins the worker threads; each one's handler ends with it.
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

} // namespace velmor::backend

// The library's reads, seen on their way in (see FramingScan). Every other socket of the process
// passes straight through.
extern "C" ssize_t recv(int fd, void* buffer, size_t size, int flags) {
    using Recv = ssize_t (*)(int, void*, size_t, int);
    static const auto real = reinterpret_cast<Recv>(::dlsym(RTLD_NEXT, "recv"));
    const ssize_t n = real(fd, buffer, size, flags);
    if (n > 0 && !(flags & MSG_PEEK))
        if (velmor::backend::FramingScan* f = velmor::backend::framingOf(fd, false))
            f->feed(static_cast<char*>(buffer), size_t(n));
    return n;
}

extern "C" ssize_t gnutls_record_recv(gnutls_session_t session, void* data, size_t size) {
    using Recv = ssize_t (*)(gnutls_session_t, void*, size_t);
    static const auto real = reinterpret_cast<Recv>(::dlsym(RTLD_NEXT, "gnutls_record_recv"));
    const ssize_t n = real(session, data, size);
    if (n > 0)
        if (velmor::backend::FramingScan* f =
                velmor::backend::framingOf(gnutls_transport_get_int(session), true))
            f->feed(static_cast<char*>(data), size_t(n));
    return n;
}
