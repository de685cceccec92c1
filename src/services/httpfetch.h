#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;

namespace velmor {

// Status and body of one GET. The body keeps spare capacity behind its end so that the JSON
// decoder can read it in place.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
};

// One GET on a QNetworkAccessManager with a real time limit and a cap on the body size.
class HttpFetch {
public:
    // Bodies larger than this are refused (FormatError) without reading further.
    static constexpr qint64 defaultMaxBody = qint64(128) * 1024 * 1024;
    // Spare bytes kept behind a body's end (the JSON decoder reads up to 64 bytes past it).
    static constexpr qsizetype padding = 64;

    // Throws TimeoutError when the limit passes before the answer is complete (the request is
    // aborted), NetworkError / TlsError for transport failures, FormatError for an address that does
    // not read or a body over maxBody. Any HTTP status is returned, not thrown.
    static QCoro::Task<HttpAnswer> get(QPointer<QNetworkAccessManager> http, QUrl url,
                                       std::chrono::milliseconds limit, qint64 maxBody = defaultMaxBody);
};

} // namespace velmor
