// SPDX-License-Identifier: GPL-3.0-or-later
// The service's request handling through its HTTP library, on any bytes: they go over a loopback
// socket into a running server (the real handlers, on a throw-away SQLite database), the socket is
// half-closed, and whatever comes back must be HTTP answers, with the server still answering
// afterwards. Sanitizers watch the handlers and the library's callbacks.
#include "httpserver.h"
#include "secrets.h"
#include "service.h"
#include "store.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velmor::backend;

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

struct Running {
    QTemporaryDir dir;
    std::unique_ptr<Secrets> secrets;
    HttpServer server;

    Running() {
        secrets = std::make_unique<Secrets>(Secrets::load(dir.path()));
        {
            Store store(QString(), dir.path(), *secrets);
            store.migrate();
        }
        // The request log would drown the fuzzer's own output.
        server.setRequestLog(false);
        ServiceOptions options;
        options.publicUrl = QStringLiteral("http://127.0.0.1");
        if (!server.listen(QHostAddress::LocalHost, 0)) std::abort();
        const QString folder = dir.path();
        Secrets* keys = secrets.get();
        if (!server.start(2, [folder, keys, options]() -> HttpHandler {
                auto store = std::make_shared<Store>(QString(), folder, *keys);
                auto service = std::make_shared<Service>(*store, *keys, options);
                return [store, service](const HttpRequest& r) { return service->handle(r); };
            }))
            std::abort();
    }
};

Running& running() {
    static int argc = 1;
    static char name[] = "velmor-fuzz-backend";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Running r;
    return r;
}

QByteArray exchange(quint16 port, const char* bytes, size_t size) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A request line cut short is kept by the library until the header deadline even after the
    // peer's end of sending: no need to wait for that here.
    timeval tv{0, 300'000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray in;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::send(fd, bytes + done, size - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::shutdown(fd, SHUT_WR);
        char chunk[16384];
        ssize_t n;
        while (in.size() < (8 << 20) && (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0)
            in.append(chunk, n);
    }
    ::close(fd);
    return in;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Running& r = running();
    const QByteArray answers = exchange(r.server.port(), reinterpret_cast<const char*>(data), size);
    // Whatever came back is a sequence of answers, each starting with a status line.
    check(answers.isEmpty() || answers.startsWith("HTTP/1."));
    static unsigned runs = 0;
    if (++runs % 64 == 0) {
        static const char probe[] = "GET /healthz HTTP/1.1\r\nHost: f\r\nConnection: close\r\n\r\n";
        check(exchange(r.server.port(), probe, sizeof probe - 1).startsWith("HTTP/1.1 200"));
    }
    return 0;
}
