// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmor {

// Lets the party that started several requests stop the ones still running (UI thread only):
// requests that took it end at once with a NetworkError that nobody needs to report.
class HttpCancel : public QObject {
    Q_OBJECT
public:
    void cancel() {
        if (cancelled_) return;
        cancelled_ = true;
        Q_EMIT cancelled();
    }
    bool isCancelled() const { return cancelled_; }

Q_SIGNALS:
    void cancelled();

private:
    bool cancelled_ = false;
};

// Status and body of one GET. The body is kept in the pieces the network delivered, so that the
// event loop never copies a large answer; body() joins them (on a worker for large answers).
struct HttpAnswer {
    int status = 0;
    QByteArrayList chunks;
    qsizetype size = 0;

    // The whole body with spare capacity behind its end (the JSON decoder reads past the end);
    // the pieces are released while they are joined, and for a large body their pages go back to the
    // system.
    QByteArray takeBody();
    static constexpr qsizetype releaseAbove = 4 * 1024 * 1024;
};

// One GET on a QNetworkAccessManager with a real time limit and a cap on the body size.
class HttpFetch {
public:
    // Bodies larger than this are refused (FormatError) without reading further. The cap counts the
    // decompressed bytes when the server compressed the answer.
    static constexpr qint64 defaultMaxBody = qint64(128) * 1024 * 1024;
    // Spare bytes kept behind a body's end (the JSON decoder reads up to 64 bytes past it).
    static constexpr qsizetype padding = 64;

    // Throws TimeoutError when the limit passes before the answer is complete (the request is
    // aborted), NetworkError / TlsError for transport failures, FormatError for an address that does
    // not read, TooLargeError for a body over maxBody. Any HTTP status is returned, not thrown. A
    // request whose cancel fires ends with NetworkError at once. With a sink, the body's pieces go to
    // it as they arrive (with the status), on the calling thread, instead of into the answer.
    using Sink = std::function<void(int status, QByteArray piece)>;
    static QCoro::Task<HttpAnswer> get(QPointer<QNetworkAccessManager> http, QUrl url,
                                       std::chrono::milliseconds limit, qint64 maxBody = defaultMaxBody,
                                       QPointer<HttpCancel> cancel = nullptr, Sink sink = {});

    // The same GET with the body written to a file as it comes (the file holds only what arrived;
    // on a throw it may hold part of the body). Returns the status.
    static QCoro::Task<int> toFile(QPointer<QNetworkAccessManager> http, QUrl url,
                                   std::chrono::milliseconds limit, qint64 maxBody, QString path);

    // The status of a GET, read from the status line after any redirects (followed as get() follows
    // them); the request is dropped once the headers are in, so an endless or huge body costs
    // nothing. Extra headers are sent as given. Throws as get().
    static QCoro::Task<int> status(QPointer<QNetworkAccessManager> http, QUrl url,
                                   std::chrono::milliseconds limit,
                                   QList<QPair<QByteArray, QByteArray>> headers = {});

    // Aborts the reply unless it has ended or Qt has already failed it itself (Qt ends such a
    // reply in a later event; an abort in between reports a second error, which Qt answers with
    // an English warning on standard error). Never from inside one of the reply's own signals.
    static void abortUnlessEnding(QNetworkReply* reply);

private:
    // One GET with its limits; every piece of the body goes to the sink (UI thread) as it comes.
    static QCoro::Task<int> fetch(QPointer<QNetworkAccessManager> http, QUrl url, std::chrono::milliseconds limit,
                                  qint64 maxBody, QPointer<HttpCancel> cancel,
                                  Sink sink);
};

} // namespace velmor
