// SPDX-License-Identifier: GPL-3.0-or-later
#include "velmorapi.h"

#include "orderedjson.h"

#include "appconfig.h"
#include "errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <memory>
#include <qcoro/qcoronetworkreply.h>
#include <simdjson.h>

namespace velmor {

namespace {

// Talks to the device and playlist backend over HTTP. Each public call builds a path and, where
// needed, a JSON body with ordered members, and hands them to send, which runs one exchange and
// either returns the answer as an object or throws. The caller then checks and picks out the
// members it needs. registerDevice keeps the token it receives and send adds the current token to
// each request, so registration or setToken has to come before calls that need authorization.
// Failed transport and error statuses both end as ApiException, with status 0 for the former.
constexpr auto appVersion = VELMOR_VERSION;

// Compact JSON text with the members in the given order (QJsonObject would sort them).
// Our request bodies: texts and nulls, members in the order given.
QByteArray textBody(const QList<QPair<const char*, std::optional<QString>>>& members) {
    QList<QPair<const char*, QJsonValue>> values;
    // An absent value stays in the body as null instead of being left out, so no username gives
    // "username":null.
    for (const auto& [key, value] : members)
        values.append({key, value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null)});
    return velmor::orderedJson(values);
}

QString textOf(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Below 9.0e15 a double holds whole numbers exactly and the cast fits, so 42.0 gives "42"
        // without an exponent. Others, such as 0.5, use up to 17 digits, enough to read the same
        // double back.
        if (std::floor(d) == d && std::fabs(d) < 9.0e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

// The first member of the answer's "errors" object as written (QJsonObject forgets the order).
std::optional<QString> firstErrorsKey(const QByteArray& body) {
    // The keys found below are views into memory this parser owns, so the name is copied into a
    // QString before the function returns.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(body.constData(), size_t(body.size())).get(root)) return std::nullopt;
    simdjson::dom::object errors;
    if (root["errors"].get_object().get(errors)) return std::nullopt;
    // Returns in the first round, which yields the first member in document order; an empty object
    // falls through to absent.
    for (auto field : errors)
        return QString::fromUtf8(field.key.data(), qsizetype(field.key.size()));
    return std::nullopt;
}

std::optional<QString> orNull(const std::optional<QString>& v) {
    return v;
}

PlaylistSource playlistFrom(const QJsonObject& answer) {
    const QJsonValue data = answer.value(QStringLiteral("data"));
    if (!data.isObject()) throw TypeError(QStringLiteral("backend: \"data\" is not an object"));
    return PlaylistSource::fromJson(data.toObject());
}

// Only a missing or non-text member throws; an empty text passes.
QString requireText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        throw TypeError(QStringLiteral("backend: \"%1\" is not a string").arg(QLatin1String(key)));
    return v.toString();
}

} // namespace

VelmorApi::VelmorApi(QObject* parent)
    : VelmorApi(AppConfig::baseUrl(), parent) {}

VelmorApi::VelmorApi(QString baseUrl, QObject* parent)
    : QObject(parent)
    , baseUrl_(std::move(baseUrl))
    , http_(new QNetworkAccessManager(this)) {}

VelmorApi::~VelmorApi() = default;

QString VelmorApi::platformName() {
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

QString VelmorApi::modelName() {
#ifdef Q_OS_WIN
    return QStringLiteral("Windows PC");
#else
    return QStringLiteral("Linux PC");
#endif
}

QString VelmorApi::osVersionText() {
    return QSysInfo::prettyProductName();
}

// Sorts the outcome in a fixed order: time limit, transport, JSON, then status. As the body is
// parsed before the status is judged, a 502 with an HTML page raises FormatError and not
// ApiException.
QCoro::Task<QJsonObject> VelmorApi::send(QByteArray method, QString path, std::optional<QByteArray> body) {
    QNetworkRequest request(QUrl(baseUrl_ + QStringLiteral("/api/v1") + path));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    if (token_) request.setRawHeader("Authorization", "Bearer " + token_->toUtf8());

    QNetworkReply* reply = http_->sendCustomRequest(request, method, body.value_or(QByteArray()));
    // Releases the reply on return and on every throw. deleteLater is needed because the coroutine
    // can resume from within a signal of the reply, where deleting the sender directly is not
    // allowed.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    // abort makes the reply finish, which resumes the co_await below. The flag lives in the
    // coroutine frame and records that the limit, not the network, ended the exchange.
    QObject::connect(&limit, &QTimer::timeout, reply, [reply, &timedOut] {
        timedOut = true;
        reply->abort();
    });
    limit.start(timeout_);
    co_await reply;
    limit.stop();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Must come before the transport check: an aborted reply carries OperationCanceledError, which
    // lies inside the range tested there and would be reported as an unreachable server.
    if (timedOut || reply->error() == QNetworkReply::TimeoutError)
        throw ApiException(0, QStringLiteral("network"), QStringLiteral("Bağlantı zaman aşımına uğradı"));
    // Qt keeps the status of an answer whose connection broke off in the body; that is a transport
    // failure all the same. (Errors Qt raises for an HTTP status go through the status below.)
    const QNetworkReply::NetworkError transport = reply->error();
    // A 404 gives ContentNotFoundError, which is outside these ranges, so it goes on to the status
    // handling and its body is read.
    const bool brokeOff = (transport >= QNetworkReply::ConnectionRefusedError &&
                           transport <= QNetworkReply::UnknownNetworkError) ||
                          transport == QNetworkReply::ProtocolFailure ||
                          transport == QNetworkReply::ProtocolUnknownError;
    if (!statusAttribute.isValid() || brokeOff)
        throw ApiException(0, QStringLiteral("network"), QStringLiteral("Sunucuya ulaşılamıyor"));
    const int status = statusAttribute.toInt();
    const QByteArray bytes = reply->readAll();

    // Any JSON value, also a bare scalar: parse it as the only element of an array.
    QJsonValue answer = QJsonObject();
    // An empty body, as with a 204, leaves the empty object set above.
    if (!bytes.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson('[' + bytes + ']', &error);
        // The wrapping would let "1,2" through as two elements, so the count is checked as well. A
        // body of blanks only gives no element and is refused too.
        if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
            throw FormatError(QStringLiteral("backend answer is not JSON: %1")
                                  .arg(error.error != QJsonParseError::NoError
                                           ? error.errorString()
                                           : QStringLiteral("several values")));
        answer = doc.array().at(0);
    }

    if (status >= 200 && status <= 299) {
        if (answer.isObject()) co_return answer.toObject();
        // A bare value is put under "data", so playlists() accepts both [...] and {"data":[...]}.
        co_return QJsonObject{{QStringLiteral("data"), answer}};
    }

    const QJsonObject object = answer.isObject() ? answer.toObject() : QJsonObject();
    const QJsonValue errorMember = object.value(QStringLiteral("error"));
    // Without a usable "error" member the code comes from the status, such as "http_503"; a number
    // or an object there is turned into text.
    const QString code = errorMember.isUndefined() || errorMember.isNull()
                             ? QStringLiteral("http_%1").arg(status)
                             : textOf(errorMember);

    std::optional<QString> message;
    const QJsonValue errors = object.value(QStringLiteral("errors"));
    if (errors.isObject() && !errors.toObject().isEmpty()) {
        const QJsonObject fields = errors.toObject();
        // For {"url":["a"],"name":["b"]} this picks "url", the first as sent, while begin() would
        // give "name" because QJsonObject sorts its keys.
        const QString first = firstErrorsKey(bytes).value_or(fields.begin().key());
        const QJsonValue messages = fields.value(first);
        if (messages.isArray()) {
            // An empty array leaves the message unset, so the choices below still apply.
            if (!messages.toArray().isEmpty()) message = textOf(messages.toArray().first());
        } else {
            message = textOf(messages);
        }
    }
    // A field message from "errors" wins over the texts for known codes, and those win over the
    // answer's own "message".
    if (!message) {
        if (code == u"device_blocked")
            message = QStringLiteral("Bu cihaz engellenmiş");
        else if (code == u"playlist_limit")
            message = QStringLiteral("Playlist limitine ulaşıldı");
        else {
            const QJsonValue m = object.value(QStringLiteral("message"));
            message =
                m.isUndefined() || m.isNull() ? QStringLiteral("Sunucu hatası (%1)").arg(status) : textOf(m);
        }
    }
    throw ApiException(status, code, *message);
}

QCoro::Task<RegisterResult> VelmorApi::registerDevice(QString hardwareId, QString osVersion) {
    const QByteArray body = textBody({{"platform", platformName()},
                                      {"hardware_id", hardwareId},
                                      {"model", modelName()},
                                      {"os_version", osVersion},
                                      {"app_version", QString::fromLatin1(appVersion)}});
    const QJsonObject answer = co_await send("POST", QStringLiteral("/device/register"), body);
    // All three members are checked before token_ changes, so an incomplete answer throws and
    // leaves the former token in place.
    RegisterResult result{requireText(answer, "token"), requireText(answer, "device_code"),
                          requireText(answer, "device_key")};
    token_ = result.token;
    co_return result;
}

QCoro::Task<QJsonObject> VelmorApi::status() {
    co_return co_await send("GET", QStringLiteral("/device/status"));
}

QCoro::Task<QList<PlaylistSource>> VelmorApi::playlists() {
    const QJsonObject answer = co_await send("GET", QStringLiteral("/playlists"));
    const QJsonValue data = answer.value(QStringLiteral("data"));
    if (!data.isArray()) throw TypeError(QStringLiteral("backend: \"data\" is not an array"));
    QList<PlaylistSource> out;
    // One element that is not an object fails the whole call; no partial list is returned.
    for (const QJsonValue& v : data.toArray()) {
        if (!v.isObject()) throw TypeError(QStringLiteral("backend: a playlist is not an object"));
        out.append(PlaylistSource::fromJson(v.toObject()));
    }
    co_return out;
}

QCoro::Task<PlaylistSource> VelmorApi::addPlaylist(PlaylistFields f) {
    // An empty guide address is sent as null, but an empty username or password goes out as ""
    // because only absent ones become null.
    const QByteArray body = textBody({{"name", f.name},
                                      {"type", sourceTypeName(f.type)},
                                      {"url", f.url},
                                      {"username", orNull(f.username)},
                                      {"password", orNull(f.password)},
                                      {"epg_url", f.epgUrl && !f.epgUrl->isEmpty() ? f.epgUrl : std::nullopt}});
    co_return playlistFrom(co_await send("POST", QStringLiteral("/playlists"), body));
}

QCoro::Task<PlaylistSource> VelmorApi::updatePlaylist(qint64 id, PlaylistFields f,
                                                      std::optional<QString> epgUrl) {
    // The guide address comes from this parameter alone; f.epgUrl is not looked at here, unlike in
    // addPlaylist.
    if (epgUrl && epgUrl->isEmpty()) epgUrl.reset();
    const QByteArray body = textBody({{"name", f.name},
                                      {"type", sourceTypeName(f.type)},
                                      {"url", f.url},
                                      {"username", orNull(f.username)},
                                      {"password", orNull(f.password)},
                                      {"epg_url", epgUrl}});
    co_return playlistFrom(co_await send("PUT", QStringLiteral("/playlists/%1").arg(id), body));
}

QCoro::Task<QJsonObject> VelmorApi::deletePlaylist(qint64 id) {
    co_return co_await send("DELETE", QStringLiteral("/playlists/%1").arg(id));
}

} // namespace velmor
