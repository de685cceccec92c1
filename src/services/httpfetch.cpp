// SPDX-License-Identifier: GPL-3.0-or-later
#include "httpfetch.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "errors.h"
#include "logmask.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QFile>
#include <QTimer>
#include <memory>
#include <optional>

namespace velmor {

namespace {

// The reply dies with its manager; the guard notices that instead of deleting it twice.
struct ReplyGuard {
    QPointer<QNetworkReply> reply;
    ~ReplyGuard() {
        if (reply) reply->deleteLater();
    }
};

// Transport failures of Qt's reply, mapped to our error types.
[[noreturn]] void throwTransport(QNetworkReply::NetworkError e, const QString& detail) {
    using E = QNetworkReply::NetworkError;
    switch (e) {
    case E::ConnectionRefusedError:
        throw NetworkError(NetworkError::Kind::refused, detail);
    case E::RemoteHostClosedError:
        throw NetworkError(NetworkError::Kind::reset, detail);
    case E::HostNotFoundError:
        throw NetworkError(NetworkError::Kind::hostNotFound, detail);
    case E::TimeoutError:
        throw TimeoutError(detail);
    case E::SslHandshakeFailedError:
        throw TlsError(detail);
    case E::ProtocolUnknownError:
        throw FormatError(detail);
    default:
        throw NetworkError(NetworkError::Kind::other, detail);
    }
}

// Qt raises an error for every HTTP status from 400 up (under several codes: 400 and 418 even as a
// protocol error); the status itself is what we report. The body of such an answer is never read, so
// a cut in it does not matter either.
bool isErrorStatus(const QVariant& status) {
    return status.isValid() && status.toInt() >= 400;
}

// Qt's error texts may quote the address, which carries panel credentials.
QString redacted(QString text, const QUrl& url) {
    const QString safe = LogMask::apply(url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toString());
    for (const QString& form : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString()})
        text.replace(form, safe);
    return text;
}

void abortSoon(QNetworkReply* r) {
    QMetaObject::invokeMethod(
        r, [r] { HttpFetch::abortUnlessEnding(r); }, Qt::QueuedConnection);
}

// The timer, once started, aborts the reply and marks the state as timed out.
template <class State> void abortWhenLate(QTimer& timer, QNetworkReply* r, const std::shared_ptr<State>& st) {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, r, [r, st] {
        st->timedOut = true;
        HttpFetch::abortUnlessEnding(r);
    });
}

// Waits for the reply's end within the limit (the timer aborts it); throws when the HTTP client was
// destroyed meanwhile, which takes the reply with it.
QCoro::Task<void> finish(const ReplyGuard& guard, QTimer& timer, std::chrono::milliseconds limit) {
    timer.start(limit);
    QNetworkReply* r = guard.reply;
    if (!r->isFinished()) {
        co_await r;
    }
    if (!guard.reply)
        throw NetworkError(NetworkError::Kind::other, QStringLiteral("the HTTP client went away"));
    timer.stop();
}

} // namespace

void HttpFetch::abortUnlessEnding(QNetworkReply* r) {
    // A reply that already has an error ends by itself: it is left to do so.
    if (!r->isFinished() && r->error() == QNetworkReply::NoError) r->abort();
}

QByteArray HttpAnswer::takeBody() {
    QByteArray body;
    body.reserve(size + HttpFetch::padding);
    while (!chunks.isEmpty())
        body.append(chunks.takeFirst());
    size = 0;
#ifdef __GLIBC__
    // The pieces were made on the network thread, in its own heap, which keeps their pages once they
    // are free: hand them back now, before the records of a large answer are built beside them.
    if (body.size() >= releaseAbove) malloc_trim(0);
#endif
    return body;
}

QCoro::Task<HttpAnswer> HttpFetch::get(QPointer<QNetworkAccessManager> http, QUrl url,
                                       std::chrono::milliseconds limit, qint64 maxBody,
                                       QPointer<HttpCancel> cancel, Sink sink) {
    auto answer = std::make_shared<HttpAnswer>();
    auto fetching = fetch(std::move(http), std::move(url), limit, maxBody, std::move(cancel),
                          [answer, sink = std::move(sink)](int status, QByteArray piece) {
                              answer->size += piece.size();
                              if (sink)
                                  sink(status, std::move(piece));
                              else
                                  answer->chunks.push_back(std::move(piece));
                          });
    answer->status = co_await fetching;
    co_return std::move(*answer);
}

QCoro::Task<int> HttpFetch::toFile(QPointer<QNetworkAccessManager> http, QUrl url, std::chrono::milliseconds limit,
                                   qint64 maxBody, QString path) {
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FormatError(QStringLiteral("cannot write the download"));
    auto failed = std::make_shared<bool>(false);
    auto fetching = fetch(std::move(http), std::move(url), limit, maxBody, nullptr, [file, failed](int, QByteArray piece) {
        if (!*failed && file->write(piece) != piece.size()) *failed = true;
    });
    const int status = co_await fetching;
    file->close();
    if (*failed) throw FormatError(QStringLiteral("cannot write the download"));
    co_return status;
}

QCoro::Task<int> HttpFetch::fetch(QPointer<QNetworkAccessManager> http, QUrl url, std::chrono::milliseconds limit,
                                  qint64 maxBody, QPointer<HttpCancel> cancel,
                                  Sink sink) {
    if (!url.isValid() || url.host().isEmpty()) throw FormatError(QStringLiteral("invalid address"));
    if (!http) throw NetworkError(NetworkError::Kind::other, QStringLiteral("no HTTP client"));
    if (cancel && cancel->isCancelled())
        throw NetworkError(NetworkError::Kind::other, QStringLiteral("cancelled"));

    QNetworkRequest request(url);
    // Qt's own guard against compression bombs fails the reply as a transport error; our cap on the
    // decompressed bytes below reports it as the over-large answer it is.
    request.setDecompressedSafetyCheckThreshold(-1);
    const ReplyGuard guard{http->get(request)};
    QNetworkReply* r = guard.reply;
    struct State {
        qint64 size = 0;
        bool timedOut = false;
        bool tooLarge = false;
        qint64 seen = 0; // the announced size or the bytes come, once over the cap
        bool cancelled = false;
    };
    auto st = std::make_shared<State>();

    // Aborting a reply from inside one of its own signal handlers makes Qt report an internal
    // error on standard error: each abort below waits for the next turn of the event loop.
    QTimer timer;
    abortWhenLate(timer, r, st);
    if (cancel)
        QObject::connect(cancel.data(), &HttpCancel::cancelled, r, [r, st] {
            st->cancelled = true;
            abortSoon(r);
        });
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [r, st, maxBody] {
        bool ok = false;
        const qint64 length = r->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && length > maxBody && !st->tooLarge) {
            st->tooLarge = true;
            st->seen = length;
            abortSoon(r);
        }
    });
    // shared with the reply's handlers, which may outlive this frame until the reply is deleted
    auto deliver = std::make_shared<Sink>(std::move(sink));
    const auto drain = [r, st, maxBody, deliver] {
        if (st->tooLarge || st->timedOut || st->cancelled) return;
        const qint64 n = r->bytesAvailable();
        if (n <= 0) return;
        if (st->size + n > maxBody) {
            st->tooLarge = true;
            st->seen = maxBody + 1; // more than the cap is all that is known
            abortSoon(r);
            return;
        }
        // readAll hands over the reply's own buffer piece when it holds one, without copying.
        QByteArray piece = r->readAll();
        st->size += piece.size();
        (*deliver)(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), std::move(piece));
    };
    QObject::connect(r, &QIODevice::readyRead, r, drain);
    auto finishing = finish(guard, timer, limit);
    co_await finishing;
    // A last chunk may still be buffered when finished() arrives.
    drain();

    if (st->cancelled) throw NetworkError(NetworkError::Kind::other, QStringLiteral("cancelled"));
    if (st->timedOut)
        throw TimeoutError(QStringLiteral("no complete answer within %1 ms").arg(limit.count()));
    if (st->tooLarge)
        throw TooLargeError(st->seen, QStringLiteral("answer larger than %1 bytes").arg(maxBody));

    const QVariant statusAttr = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError err = r->error();
    if (err != QNetworkReply::NoError && !isErrorStatus(statusAttr))
        throwTransport(err, redacted(r->errorString(), url));

    co_return statusAttr.toInt();
}

QCoro::Task<int> HttpFetch::status(QPointer<QNetworkAccessManager> http, QUrl url,
                                   std::chrono::milliseconds limit,
                                   QList<QPair<QByteArray, QByteArray>> headers) {
    if (!url.isValid() || url.host().isEmpty()) throw FormatError(QStringLiteral("invalid address"));
    if (!http) throw NetworkError(NetworkError::Kind::other, QStringLiteral("no HTTP client"));

    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    const ReplyGuard guard{http->get(request)};
    QNetworkReply* r = guard.reply;
    struct State {
        std::optional<int> status;
        bool timedOut = false;
    };
    auto st = std::make_shared<State>();
    QTimer timer;
    abortWhenLate(timer, r, st);
    // Redirects are followed, as the download of the list follows them: the status that counts is
    // the one at their end. A redirect the client does not follow ends the reply with its own status.
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [r, st] {
        const QVariant s = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!s.isValid() || st->status) return;
        const int code = s.toInt();
        if (code >= 300 && code < 400 && r->hasRawHeader("Location")) return;
        st->status = s.toInt();
        // Not from inside the reply's own signal: the abort finishes the request at once, and
        // the caller may then drop the client, and with it the reply, under Qt's feet.
        abortSoon(r);
    });
    auto finishing = finish(guard, timer, limit);
    co_await finishing;
    if (st->status) co_return *st->status;
    if (st->timedOut) throw TimeoutError(QStringLiteral("no status line within %1 ms").arg(limit.count()));
    const QVariant statusAttr = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (statusAttr.isValid()) co_return statusAttr.toInt();
    throwTransport(r->error(), redacted(r->errorString(), url));
}

} // namespace velmor
