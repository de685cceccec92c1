// SPDX-License-Identifier: GPL-3.0-or-later
#include "service.h"

#include <variant>

#include "form.h"
#include "secrets.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

namespace velmor::backend {

namespace {

// These limits count UTF-16 units, as QString::size() does. The activation forms repeat the same
// numbers in their maxlength attributes, so a change here must be made there too; the check that
// counts is the one in validatePlaylist.
constexpr qsizetype maxName = 100;
constexpr qsizetype maxUrl = 2048;
constexpr qsizetype maxCredential = 255;
// 1800 seconds. grantFor writes the resulting end time into the grant itself, so a new value
// applies to grants issued from then on, while older ones keep the end they were given.
constexpr qint64 grantLifetimeSec = 30 * 60;
const QByteArray cookieName = "velmor_csrf";

// QJsonObject sorts its members by name, so a reply built this way does not keep the order in
// which the code lists them.
QByteArray compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The code is a fixed word that a program can compare; the message is the Turkish sentence meant
// for the user. Errors about single fields go through validationFailed instead, which adds an
// "errors" member.
HttpResponse jsonError(int status, const QString& code, const QString& message) {
    return HttpResponse::json(
        status, compact({{QStringLiteral("error"), code}, {QStringLiteral("message"), message}}));
}

// HTTP requires a 401 to name the scheme the client must use, hence the extra header. The same
// answer serves a missing header, a malformed one and an unknown token, so the reply does not tell
// them apart.
HttpResponse unauthorized() {
    HttpResponse r = jsonError(401, QStringLiteral("unauthorized"), QStringLiteral("Oturum geçersiz"));
    r.setHeader("WWW-Authenticate", "Bearer");
    return r;
}

HttpResponse notFound() {
    return jsonError(404, QStringLiteral("not_found"), QStringLiteral("Bulunamadı"));
}

// The allow text is a comma-separated method list, such as "GET, POST", which a 405 must carry. It
// is written by hand at the call sites, so it has to be kept in step with the branches there.
HttpResponse methodNotAllowed(const QByteArray& allow) {
    HttpResponse r =
        jsonError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Bu yöntem desteklenmiyor"));
    r.setHeader("Allow", allow);
    return r;
}

// An absent value becomes JSON null rather than being left out, so clients find the member in each
// playlist. An empty string stays an empty string.
QJsonValue optJson(const std::optional<QString>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Apart from id, the member names are those that validatePlaylist reads, so a client can edit an
// object it received and send it back; the extra id in such a body is ignored.
QJsonObject playlistJson(const Playlist& p) {
    return {{QStringLiteral("id"), p.id},
            {QStringLiteral("name"), p.name},
            {QStringLiteral("type"), p.type},
            {QStringLiteral("url"), p.url},
            {QStringLiteral("username"), optJson(p.username)},
            {QStringLiteral("password"), optJson(p.password)},
            {QStringLiteral("epg_url"), optJson(p.epgUrl)}};
}

// Needs at least one entry, and at least one message in the first entry, because both are taken
// with first(). The first message is repeated as the general "message".
HttpResponse validationFailed(const FieldErrors& errors) {
    // "errors" keeps the order of the form (QJsonObject would sort it): clients show its first message.
    QByteArray text = R"({"error":"validation_failed","message":)";
    // QJsonDocument holds an array or an object, not a bare string. The text is therefore wrapped
    // in an array, which gives ["name"], and the two brackets are cut off again, leaving "name"
    // with its quotes and escapes in place.
    const QByteArray message =
        QJsonDocument(QJsonArray{errors.first().second.first()}).toJson(QJsonDocument::Compact);
    text += message.mid(1, message.size() - 2) + R"(,"errors":{)";
    for (qsizetype i = 0; i < errors.size(); ++i) {
        const QByteArray name = QJsonDocument(QJsonArray{errors[i].first}).toJson(QJsonDocument::Compact);
        if (i > 0) text += ',';
        // The entry's name is written as a JSON key without looking for repeats, so callers must
        // pass one entry per field with the messages gathered in its list.
        text += name.mid(1, name.size() - 2) + ':' +
                QJsonDocument(QJsonArray::fromStringList(errors[i].second)).toJson(QJsonDocument::Compact);
    }
    return HttpResponse::json(422, text + "}}");
}

HttpResponse badJson() {
    return jsonError(400, QStringLiteral("invalid_json"),
                     QStringLiteral("İstek gövdesi geçerli bir JSON nesnesi değil"));
}

// Reads four hex digits of a \u escape starting at i; -1 when they are not there.
int hexEscape(const QByteArray& text, qsizetype i) {
    // The last digit sits at i + 3, so i + 4 equal to the size still fits.
    if (i + 4 > text.size()) return -1;
    int v = 0;
    for (qsizetype k = i; k < i + 4; ++k) {
        const char c = text[k];
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) return -1;
        // Each digit moves the earlier ones up by four bits: for d800 the value runs 13, 216,
        // 3456, 55296, which is 0xD800.
        v = v * 16 + d;
    }
    return v;
}

} // namespace

// The member of a JSON object text whose name or string value holds a surrogate escape that is not
// one half of a pair ("\ud800x"): such text has no exact UTF-8 form and would be stored altered.
// Empty when there is none; "" is a member of that name only if the text is an object.
std::optional<QString> loneSurrogateMember(const QByteArray& text) {
    // The scan works on the raw bytes, where the escapes can still be seen as they were sent. It
    // does no syntax checking of its own and relies on the text having been parsed before, as
    // jsonBody does.
    int depth = 0;
    bool expectKey = false; // in the outer object, the next string is a member name
    QString member;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' || c == '[') {
            ++depth;
            // True just for the brace that opens the outer object. Deeper brackets turn it off,
            // and a comma turns it on again only at depth 1, so strings inside nested values are
            // not taken for member names.
            expectKey = depth == 1 && c == '{';
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectKey = true;
        } else if (c == '"') {
            const qsizetype start = i;
            bool lone = false;
            // Runs from the character after the opening quote to the closing one, so brackets and
            // commas within strings do not reach the depth counting above. It leaves i on the
            // closing quote, which the outer loop then steps over.
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] != '\\') continue;
                // Steps onto the escaped character, which the loop then passes. An escaped quote
                // thus does not end the string, and the second backslash of an escaped pair does
                // not start a new escape, even with a "u" right after it.
                ++i;
                if (i >= text.size() || text[i] != 'u') continue;
                const int unit = hexEscape(text, i + 1);
                // Also taken for -1. With i on the "u", adding 4 lands on the last digit and the
                // loop's own step moves beyond it.
                if (unit < 0xD800 || unit > 0xDFFF) {
                    i += 4;
                    continue;
                }
                // A high half must be followed at once by an escaped low half; a low half alone is lone.
                const int next = i + 6 < text.size() && text[i + 5] == '\\' && text[i + 6] == 'u'
                                     ? hexEscape(text, i + 7)
                                     : -1;
                if (unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
                    i += 10;
                } else {
                    // The scan goes on to the end of the string instead of returning here, because
                    // the closing quote is needed to cut out and decode the name when this string
                    // is itself a member name.
                    lone = true;
                    i += 4;
                }
            }
            // The slice includes both quotes and is decoded by the JSON parser, so escapes in the
            // name are resolved. The name stays in force until the next outer one: a bad string
            // deep inside the value of "a" is reported as "a".
            if (depth == 1 && expectKey) {
                const QJsonDocument name =
                    QJsonDocument::fromJson("[" + text.mid(start, i - start + 1) + "]");
                member = name.array().at(0).toString();
                expectKey = false;
            }
            if (lone && depth >= 1) return member;
        }
    }
    return std::nullopt;
}

namespace {

// Body of a JSON call: an object, or the answer refusing it (400 when it is not one, 422 for text
// that cannot be stored as sent).
std::variant<QJsonObject, HttpResponse> jsonBody(const HttpRequest& request) {
    QJsonParseError error;
    // Parsing comes first because loneSurrogateMember needs well-formed text, and its answer is a
    // member name only when that text is an object. An array or an empty body ends in the 400.
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return badJson();
    if (const std::optional<QString> member = loneSurrogateMember(request.body))
        return validationFailed({{*member, {QStringLiteral("Metin geçersiz bir karakter içeriyor.")}}});
    return doc.object();
}

// The host test turns away text such as "http:list", which has the right scheme but names no
// server. Callers trim first, since strict mode does not forgive stray blanks.
bool isHttpUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// Optional text member: absent or null gives none; anything but a string is an error.
bool readText(const QJsonObject& body, const QString& key, std::optional<QString>& out) {
    const QJsonValue v = body.value(key);
    // After a true result, out tells "not given" from "given", and an empty string counts as
    // given. After a false one out is left as it was, so callers must not read it.
    if (v.isUndefined() || v.isNull()) {
        out.reset();
        return true;
    }
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}

// Gives the text under which attempts are counted, both for device registrations and for key
// checks. Changing its form separates new requests from counts kept under the old text.
QString clientAddress(const QHostAddress& peer) {
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    // The flag is set for plain IPv4 as well as for IPv4 carried in an IPv6 address, so a client
    // gets the same text on either kind of socket. This must come before the /64 step, which would
    // turn each mapped address into ::/64 and count all those clients as one.
    if (mapped) return QHostAddress(v4).toString();
    if (peer.protocol() == QAbstractSocket::IPv6Protocol) {
        // One person usually holds a whole /64; count them as one address.
        Q_IPV6ADDR a = peer.toIPv6Address();
        // Clears the lower 64 bits: 2001:db8:1:2:3:4:5:6 becomes 2001:db8:1:2::, to which the /64
        // is added.
        for (int i = 8; i < 16; ++i)
            a[i] = 0;
        return QHostAddress(a).toString() + QStringLiteral("/64");
    }
    return peer.toString();
}

QUrlQuery formBody(const HttpRequest& request) {
    return parseForm(request.body);
}

QByteArray cookieValue(const HttpRequest& request) {
    return sessionCookie(request.headers, cookieName);
}

} // namespace

// Covers both kinds of quote, so the result can stand in quoted attribute values as well as
// between tags. Text must pass through here exactly once: a second pass would turn the "&" of an
// entity into "&amp;" and the entity would show up on the page.
QString escapeHtml(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\'':
            out += QStringLiteral("&#39;");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// Checks all fields instead of stopping at the first mistake, and writes to out only when none was
// found. Errors come in the order of the checks, name first, and that decides which message
// validationFailed puts on top. Both the JSON calls and the activation form use it.
FieldErrors validatePlaylist(const QJsonObject& body, Playlist& out) {
    FieldErrors errors;
    // Keeps one entry per field by adding to an existing one, which validationFailed depends on.
    auto add = [&](const QString& field, const QString& message) {
        for (auto& e : errors)
            if (e.first == field) {
                e.second << message;
                return;
            }
        errors.append({field, {message}});
    };

    std::optional<QString> name, type, url, username, password, epgUrl;
    // The order of the branches matters: the type check comes first, then presence, and only then
    // is the value read. The length is that of the trimmed name, the form that gets stored, so 100
    // letters with blanks around them pass.
    if (!readText(body, QStringLiteral("name"), name))
        add(QStringLiteral("name"), QStringLiteral("Ad metin olmalıdır."));
    else if (!name || name->trimmed().isEmpty())
        add(QStringLiteral("name"), QStringLiteral("Ad alanı zorunludur."));
    else if (name->trimmed().size() > maxName)
        add(QStringLiteral("name"), QStringLiteral("Ad en fazla %1 karakter olabilir.").arg(maxName));

    if (!readText(body, QStringLiteral("type"), type) || !type || (*type != u"m3u" && *type != u"xtream"))
        add(QStringLiteral("type"), QStringLiteral("Tür m3u veya xtream olmalıdır."));

    // Same ladder as for the name. The address itself is examined last, so one mistake gives one
    // message, the most basic one.
    if (!readText(body, QStringLiteral("url"), url))
        add(QStringLiteral("url"), QStringLiteral("Adres metin olmalıdır."));
    else if (!url || url->trimmed().isEmpty())
        add(QStringLiteral("url"), QStringLiteral("Adres alanı zorunludur."));
    else if (url->trimmed().size() > maxUrl)
        add(QStringLiteral("url"), QStringLiteral("Adres en fazla %1 karakter olabilir.").arg(maxUrl));
    else if (!isHttpUrl(url->trimmed()))
        add(QStringLiteral("url"), QStringLiteral("Adres http:// veya https:// ile başlamalıdır."));

    // Optional, and not trimmed, since blanks may be part of a credential. An empty string passes
    // and stays distinct from null.
    if (!readText(body, QStringLiteral("username"), username))
        add(QStringLiteral("username"), QStringLiteral("Kullanıcı adı metin olmalıdır."));
    else if (username && username->size() > maxCredential)
        add(QStringLiteral("username"),
            QStringLiteral("Kullanıcı adı en fazla %1 karakter olabilir.").arg(maxCredential));

    if (!readText(body, QStringLiteral("password"), password))
        add(QStringLiteral("password"), QStringLiteral("Şifre metin olmalıdır."));
    else if (password && password->size() > maxCredential)
        add(QStringLiteral("password"),
            QStringLiteral("Şifre en fazla %1 karakter olabilir.").arg(maxCredential));

    // Blank text counts as no guide address and is not an error; it is turned into none when out
    // is filled.
    if (!readText(body, QStringLiteral("epg_url"), epgUrl))
        add(QStringLiteral("epg_url"), QStringLiteral("Rehber adresi metin olmalıdır."));
    else if (epgUrl && !epgUrl->trimmed().isEmpty()) {
        if (epgUrl->size() > maxUrl)
            add(QStringLiteral("epg_url"),
                QStringLiteral("Rehber adresi en fazla %1 karakter olabilir.").arg(maxUrl));
        else if (!isHttpUrl(epgUrl->trimmed()))
            add(QStringLiteral("epg_url"),
                QStringLiteral("Rehber adresi http:// veya https:// ile başlamalıdır."));
    }

    // With no errors, name, type and url are known to hold a value, so they can be dereferenced
    // without a test. A new check that lets one of them stay empty would break this. The id is
    // left untouched.
    if (errors.isEmpty()) {
        out.name = name->trimmed();
        out.type = *type;
        out.url = url->trimmed();
        out.username = username;
        out.password = password;
        out.epgUrl =
            epgUrl && !epgUrl->trimmed().isEmpty() ? std::optional<QString>(epgUrl->trimmed()) : std::nullopt;
    }
    return errors;
}

Service::Service(Store& store, const Secrets& secrets, ServiceOptions options)
    : store_(store)
    , secrets_(secrets)
    , options_(std::move(options)) {}

// The public URL must have no slash at its end, since the path brings its own and route compares
// the path exactly. The code is percent-encoded for the query, and pageKeyForm decodes and
// normalises it when the link is opened.
QString Service::activationUrl(const QString& code) const {
    return options_.publicUrl + QStringLiteral("/aktivasyon?code=") +
           QString::fromLatin1(QUrl::toPercentEncoding(code));
}

HttpResponse Service::handle(const HttpRequest& request) {
    // Idempotent methods (RFC 9110) are tried once more on a new connection when the database
    // connection turns out lost: doing them twice leaves what doing them once does.
    const QByteArray& m = request.method;
    // POST is left out because the lost connection may have gone after the work was done:
    // repeating it could add a second playlist or count a key attempt twice.
    const bool repeatable = m == "GET" || m == "HEAD" || m == "PUT" || m == "DELETE";
    // The loop ends through its returns and makes at most two rounds: a GET that fails at attempt
    // 0 goes round once more, and a failure at attempt 1 gives the 503. Exceptions of other types
    // are not caught here.
    for (int attempt = 0;; ++attempt) {
        try {
            // Runs before routing in each round, and so also for paths that need no data, such as
            // the style sheet and the health check.
            store_.ensureConnected();
            return route(request);
        } catch (const DatabaseUnavailable&) {
            if (attempt == 0 && repeatable) continue;
            return unavailable(request);
        }
    }
}

HttpResponse Service::route(const HttpRequest& request) {
    const QString& path = request.path;
    // Cuts off seven characters and keeps the slash, so "/api/v1/playlists" reaches api as
    // "/playlists".
    if (path.startsWith(QStringLiteral("/api/v1/"))) return api(request, path.mid(7));
    // The slash in the second test keeps paths such as "/aktivasyonlar" out; they fall through to
    // the JSON 404 at the end.
    if (path == u"/aktivasyon" || path.startsWith(QStringLiteral("/aktivasyon/"))) {
        HttpResponse r = page(request);
        // Served over HTTPS by this program: a browser that has seen the page once never asks
        // for it over plain HTTP again.
        if (options_.tls) r.setHeader("Strict-Transport-Security", "max-age=31536000");
        return r;
    }
    // The reply is joined from string literals at compile time, so VELMOR_VERSION must itself be a
    // string literal. It goes into the JSON without escaping.
    if (path == u"/healthz") {
        if (request.method != "GET") return methodNotAllowed("GET");
        // Who answers: a client that finds another program on this address can tell.
        return HttpResponse::json(200, R"({"ok":true,"service":"velmor-backend","version":")" VELMOR_VERSION
                                       R"("})");
    }
    return notFound();
}

HttpResponse Service::api(const HttpRequest& request, const QString& path) {
    const QByteArray& method = request.method;
    // Stands before the token check because this call is how a device gets its token.
    if (path == u"/device/register") {
        if (method != "POST") return methodNotAllowed("POST");
        return registerDevice(request);
    }

    const bool known =
        path == u"/device/status" || path == u"/playlists" || path.startsWith(QStringLiteral("/playlists/"));
    // Unknown paths are answered before authentication, so a mistyped address gives a 404 and not
    // a misleading 401.
    if (!known) return notFound();

    // Every other call needs the device's bearer token.
    const QByteArray authorization = request.header("authorization");
    // The scheme's name is case-insensitive.
    if (authorization.size() < 7 || authorization.left(7).compare("Bearer ", Qt::CaseInsensitive) != 0)
        return unauthorized();
    // The prefix "Bearer " has seven characters. Trimming allows extra blanks between the scheme
    // and the token.
    const QByteArray token = authorization.mid(7).trimmed();
    // Bounds the work spent on hashing and looking up whatever was sent. If registerDevice issues
    // longer tokens, this limit has to grow with them.
    if (token.isEmpty() || token.size() > 128) return unauthorized();
    // The lookup goes by hash, matching registerDevice, which hands the store the token's hash and
    // not the token.
    const std::optional<Device> device = store_.deviceByTokenHash(Secrets::tokenHash(token));
    if (!device) return unauthorized();
    // Tested after the token was accepted, so just its holder learns of the block. The handlers
    // below can rely on a device that was not blocked when it was loaded.
    if (device->blocked)
        return jsonError(403, QStringLiteral("device_blocked"), QStringLiteral("Bu cihaz engellenmiş"));

    if (path == u"/device/status") {
        if (method != "GET") return methodNotAllowed("GET");
        return status(*device);
    }
    if (path == u"/playlists") {
        if (method == "GET") return listPlaylists(*device);
        if (method == "POST") return addPlaylist(*device, request);
        return methodNotAllowed("GET, POST");
    }
    // "/playlists/" has eleven characters, so "/playlists/42" leaves "42". With nothing after the
    // slash the conversion fails and the answer is 404.
    const QString idText = path.mid(11);
    bool ok = false;
    const qint64 id = idText.toLongLong(&ok);
    // toLongLong alone would also take a sign or surrounding blanks, such as "+5", hence the digit
    // test. Eighteen digits fit into a qint64, whose largest value has nineteen.
    if (!ok || id <= 0 || idText.size() > 18 ||
        !std::all_of(idText.begin(), idText.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return notFound();
    if (method == "PUT") return updatePlaylist(*device, id, request);
    if (method == "DELETE") return deletePlaylist(*device, id);
    return methodNotAllowed("PUT, DELETE");
}

HttpResponse Service::registerDevice(const HttpRequest& request) {
    auto parsed = jsonBody(request);
    if (auto* refusal = std::get_if<HttpResponse>(&parsed)) return std::move(*refusal);
    const QJsonObject* body = &std::get<QJsonObject>(parsed);
    FieldErrors errors;
    const QJsonValue hw = body->value(QStringLiteral("hardware_id"));
    // Trimming serves just to detect a blank value. The text is hashed below as it was sent, so a
    // client must send the same characters each time to be recognised as the same device.
    if (!hw.isString() || hw.toString().trimmed().isEmpty())
        errors.append({QStringLiteral("hardware_id"), {QStringLiteral("Donanım kimliği zorunludur.")}});
    else if (hw.toString().size() > 256)
        errors.append({QStringLiteral("hardware_id"),
                       {QStringLiteral("Donanım kimliği en fazla 256 karakter olabilir.")}});
    DeviceMeta meta;
    // Pairs each JSON name with the member it fills, so a further text field needs one more row.
    // Each name appears once, which keeps the errors at one entry per field.
    const std::pair<const char*, QString*> metaFields[] = {{"platform", &meta.platform},
                                                           {"model", &meta.model},
                                                           {"os_version", &meta.osVersion},
                                                           {"app_version", &meta.appVersion}};
    for (const auto& [key, target] : metaFields) {
        const QString name = QString::fromLatin1(key);
        const QJsonValue v = body->value(name);
        // Absent and null are both accepted and leave the member at its default.
        if (v.isUndefined() || v.isNull()) continue;
        if (!v.isString() || v.toString().size() > 200)
            errors.append({name, {QStringLiteral("Bu alan en fazla 200 karakterlik bir metin olmalıdır.")}});
        else
            *target = v.toString();
    }
    // Comes before the token is made and the store is called, so a refused request changes
    // nothing.
    if (!errors.isEmpty()) return validationFailed(errors);

    // Made anew on each call, also for hardware already known. The plain token exists just in this
    // reply; the store receives its hash, so a client that loses it has to register again.
    const QByteArray token = Secrets::randomToken(32);
    // The "hardware:" prefix keeps the hashes of hardware ids apart from those of tokens, since
    // both go through the same function. Changing it would make known devices look new.
    const Store::Registration r = store_.registerDevice(
        Secrets::tokenHash("hardware:" + hw.toString().toUtf8()), Secrets::tokenHash(token), meta,
        {clientAddress(request.peer), options_.registrationsPerAddress, options_.registrationWindowMs, 0});
    // A positive wait means the address has used up its registrations. This is tested first
    // because the device in the result is of use only when the registration went through.
    if (r.retryAfterMs > 0) {
        HttpResponse limited = jsonError(
            429, QStringLiteral("too_many_registrations"),
            QStringLiteral("Bu adresten çok fazla yeni cihaz kaydedildi. Lütfen daha sonra tekrar deneyin."));
        // Rounds up to whole seconds, so the client does not come back too early: 1 ms gives 1,
        // 1000 ms gives 1 and 1500 ms gives 2.
        limited.setHeader("Retry-After", QByteArray::number((r.retryAfterMs + 999) / 1000));
        return limited;
    }
    if (r.device.blocked)
        return jsonError(403, QStringLiteral("device_blocked"), QStringLiteral("Bu cihaz engellenmiş"));
    // 201 tells of a new device and 200 of one that was known; the body has the same members in
    // both cases.
    return HttpResponse::json(r.created ? 201 : 200,
                              compact({{QStringLiteral("token"), QString::fromLatin1(token)},
                                       {QStringLiteral("device_code"), r.device.code},
                                       {QStringLiteral("device_key"), r.device.key}}));
}

// "blocked" is a constant false because api answers a blocked device with 403 before it gets here.
HttpResponse Service::status(const Device& device) {
    return HttpResponse::json(200,
                              compact({{QStringLiteral("device_code"), device.code},
                                       {QStringLiteral("device_key"), device.key},
                                       {QStringLiteral("blocked"), false},
                                       {QStringLiteral("playlist_count"), store_.playlistCount(device.id)},
                                       {QStringLiteral("playlist_limit"), options_.playlistLimit},
                                       {QStringLiteral("activation_url"), activationUrl(device.code)}}));
}

HttpResponse Service::listPlaylists(const Device& device) {
    QJsonArray data;
    for (const Playlist& p : store_.playlists(device.id))
        data.append(playlistJson(p));
    return HttpResponse::json(200, compact({{QStringLiteral("data"), data}}));
}

HttpResponse Service::addPlaylist(const Device& device, const HttpRequest& request) {
    auto parsed = jsonBody(request);
    if (auto* refusal = std::get_if<HttpResponse>(&parsed)) return std::move(*refusal);
    const QJsonObject* body = &std::get<QJsonObject>(parsed);
    Playlist fields;
    const FieldErrors errors = validatePlaylist(*body, fields);
    if (!errors.isEmpty()) return validationFailed(errors);
    // The limit is handed to the store along with the fields, so counting and inserting are one
    // call and no separate count is made here. No result means the limit was reached.
    const std::optional<Playlist> created = store_.addPlaylist(device.id, fields, options_.playlistLimit);
    if (!created)
        return jsonError(422, QStringLiteral("playlist_limit"), QStringLiteral("Playlist limitine ulaşıldı"));
    return HttpResponse::json(201, compact({{QStringLiteral("data"), playlistJson(*created)}}));
}

HttpResponse Service::updatePlaylist(const Device& device, qint64 id, const HttpRequest& request) {
    auto parsed = jsonBody(request);
    if (auto* refusal = std::get_if<HttpResponse>(&parsed)) return std::move(*refusal);
    const QJsonObject* body = &std::get<QJsonObject>(parsed);
    Playlist fields;
    // The body replaces the whole playlist. Optional members that are left out arrive as none, so
    // a client that wants to keep a username or guide address must send it again.
    const FieldErrors errors = validatePlaylist(*body, fields);
    if (!errors.isEmpty()) return validationFailed(errors);
    const std::optional<Playlist> updated = store_.updatePlaylist(device.id, id, fields);
    if (!updated) return notFound(); // also for another device's playlist: its existence stays hidden
    return HttpResponse::json(200, compact({{QStringLiteral("data"), playlistJson(*updated)}}));
}

HttpResponse Service::deletePlaylist(const Device& device, qint64 id) {
    // The device id goes along, so the store can match a playlist to its owner. An id that finds
    // nothing gives a 404, which is also the answer to deleting the same playlist a second time.
    if (!store_.deletePlaylist(device.id, id)) return notFound();
    return HttpResponse::json(200, compact({{QStringLiteral("deleted"), true}, {QStringLiteral("id"), id}}));
}

// ---- activation page ----

namespace {

// The page has no script: choosing between the two kinds works through the "~" selectors. They
// reach just later siblings, so playlistForm must keep the radio buttons ahead of the labels and
// field groups, under the same ids. Hidden groups are still submitted, which is why
// pageAddPlaylist picks the fields by kind.
const char* const pageCss = R"css(
*{box-sizing:border-box}
body{margin:0;font-family:system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;background:#0f1115;color:#e8eaf0;
line-height:1.45}
main{max-width:480px;margin:0 auto;padding:24px 18px 48px}
h1{font-size:26px;margin:8px 0 4px}
.brand{font-weight:800;letter-spacing:1px;color:#7aa2ff}
p.lead{color:#a3a8b8;margin:0 0 20px}
form{display:flex;flex-direction:column;gap:14px}
label{font-size:14px;color:#a3a8b8}
input[type=text],input[type=password],input[type=url]{width:100%;padding:14px;border-radius:12px;border:1px solid #2c3140;
background:#171a21;color:#fff;font-size:17px}
input:focus{outline:2px solid #7aa2ff;border-color:#7aa2ff}
.key{letter-spacing:6px;font-size:24px;text-align:center;font-family:ui-monospace,Menlo,monospace}
button{padding:15px;border:0;border-radius:12px;background:#4f7cff;color:#fff;font-size:17px;font-weight:700}
button.secondary{background:#232838}
.error{background:#3a1d22;border:1px solid #7d2e3a;color:#ffb4bf;padding:12px;border-radius:12px}
.ok{background:#173226;border:1px solid #2f7a52;color:#a6f0c6;padding:12px;border-radius:12px}
.error,.ok{margin-bottom:16px}
.field-error{color:#ff9aa9;font-size:14px;margin:-8px 0 0}
.kinds{display:flex;gap:8px}
.kinds label{flex:1;text-align:center;padding:12px;border:1px solid #2c3140;border-radius:12px;color:#e8eaf0}
.kind-radio{position:absolute;opacity:0}
#kind-xtream:checked~.kinds label[for=kind-xtream],#kind-m3u:checked~.kinds label[for=kind-m3u]{border-color:#7aa2ff;
background:#1b2235}
#kind-xtream:checked~.m3u-fields{display:none}
#kind-m3u:checked~.xtream-fields{display:none}
.group{display:flex;flex-direction:column;gap:14px}
.device{font-family:ui-monospace,Menlo,monospace;font-size:18px;letter-spacing:1px}
.note{color:#7d8396;font-size:12px;margin-top:28px}
)css";

// The title is escaped here, but the content is inserted as markup, so callers must escape what
// they put into it. Both values are passed in one arg call; a "%2" within the title is then not
// taken for the second placeholder.
QString layout(const QString& title, const QString& content) {
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"tr\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>%1</title><link rel=\"stylesheet\" href=\"/aktivasyon/stil.css\"></head>"
               "<body><main><div class=\"brand\">VELMOR</div>%2"
               "<p class=\"note\">Velmor yalnızca bir medya oynatıcıdır; içerik sağlamaz veya satmaz. "
               "Yalnızca erişim hakkın olan içerikleri ekle.</p></main></body></html>")
        .arg(escapeHtml(title), content);
}

// The policy permits styles and images from this server and nothing inline, so a style attribute
// or a script added to a page would be ignored by the browser. Framing is refused by two headers,
// the second for browsers that do not know frame-ancestors. No referrer is sent, which keeps the
// device code in the address from reaching other sites.
HttpResponse pageResponse(int status, const QString& title, const QString& content) {
    HttpResponse r = HttpResponse::html(status, layout(title, content).toUtf8());
    r.setHeader(
        "Content-Security-Policy",
        "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; frame-ancestors 'none'; "
        "base-uri 'none'");
    r.setHeader("X-Frame-Options", "DENY");
    r.setHeader("Referrer-Policy", "no-referrer");
    return r;
}

// An empty message gives no box at all, so the forms can pass it on without a test of their own.
QString errorBox(const QString& message) {
    return message.isEmpty()
               ? QString()
               : QStringLiteral("<div class=\"error\" role=\"alert\">%1</div>").arg(escapeHtml(message));
}

// Finds messages by the input's name in the form, so an error filed under another name is silently
// not shown; pageAddPlaylist renames "url" for that reason.
QString fieldErrors(const FieldErrors& errors, const QString& field) {
    QString out;
    for (const auto& [name, messages] : errors)
        if (name == field)
            for (const QString& m : messages)
                out += QStringLiteral("<p class=\"field-error\">%1</p>").arg(escapeHtml(m));
    return out;
}

// The value is escaped and the name is not, so the name must be a plain literal.
QString hidden(const QString& name, const QString& value) {
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">").arg(name, escapeHtml(value));
}

// What was typed, kept so that a refused form can be shown again. The password is left out on
// purpose of the form: it is not written back into a page. An empty value set gives a blank form
// with the panel kind chosen.
struct PlaylistFormValues {
    QString kind = QStringLiteral("xtream");
    QString name, server, username, m3uUrl;
};

// The code is filled in again after a failed try, while the key has to be typed anew.
QString keyForm(const QString& code, const QByteArray& csrf, const QString& error) {
    return QStringLiteral("<h1>Playlist ekle</h1><p class=\"lead\">Cihazının ekranındaki anahtarı gir, sonra "
                          "playlistini "
                          "ekle.</p>%1<form method=\"post\" action=\"/aktivasyon\">%2"
                          "<label for=\"code\">Cihaz ID</label>"
                          "<input type=\"text\" id=\"code\" name=\"code\" class=\"device\" maxlength=\"16\" "
                          "autocomplete=\"off\" autocapitalize=\"characters\" value=\"%3\">"
                          "<label for=\"key\">Anahtar</label>"
                          "<input type=\"text\" id=\"key\" name=\"key\" class=\"key\" inputmode=\"numeric\" "
                          "maxlength=\"6\" autocomplete=\"one-time-code\" required>"
                          "<button type=\"submit\">Devam</button></form>")
        .arg(errorBox(error), hidden(QStringLiteral("csrf"), QString::fromLatin1(csrf)), escapeHtml(code));
}

// Fills %1..%N in one pass: an inserted value is never read for placeholders itself (QString::arg,
// chained past nine arguments, would read a "%1" typed into a name as the next placeholder).
QString fillTemplate(QStringView tmpl, const QStringList& values) {
    QString out;
    out.reserve(tmpl.size() + 256);
    for (qsizetype i = 0; i < tmpl.size(); ++i) {
        if (tmpl[i] == u'%' && i + 1 < tmpl.size() && tmpl[i + 1].isDigit()) {
            int n = tmpl[i + 1].digitValue();
            qsizetype used = 1;
            // A second digit is used only if such a value exists. With fifteen values "%10" is the
            // tenth; with nine it would be the first value followed by a "0".
            if (i + 2 < tmpl.size() && tmpl[i + 2].isDigit() &&
                n * 10 + tmpl[i + 2].digitValue() <= values.size()) {
                n = n * 10 + tmpl[i + 2].digitValue();
                used = 2;
            }
            // A number without a value, such as "%0", is copied into the output as ordinary text.
            if (n >= 1 && n <= values.size()) {
                out += values[n - 1];
                // Lands on the last digit, and the loop's step moves past it. The inserted text is
                // in out and not in the template, so it is not scanned.
                i += used;
                continue;
            }
        }
        out += tmpl[i];
    }
    return out;
}

QString playlistForm(const QString& code, const QByteArray& csrf, const QByteArray& grant,
                     const PlaylistFormValues& v, const FieldErrors& errors, const QString& error) {
    // Exactly one radio button gets "checked". The style sheet hides the other kind's group on
    // that basis, so with neither checked both groups would show.
    const bool m3u = v.kind == u"m3u";
    // Position decides: the fifteen values must stand in the order of %1 to %15. They are inserted
    // as they are, so plain text is escaped in the list itself, while the helpers return finished
    // markup.
    return fillTemplate(
        QStringLiteral(
            "<h1>Playlist ekle</h1><p class=\"lead\">Cihaz: <span class=\"device\">%1</span></p>%2"
            "<form method=\"post\" action=\"/aktivasyon/playlist\">%3%4"
            "<label for=\"name\">Playlist adı</label>"
            "<input type=\"text\" id=\"name\" name=\"name\" maxlength=\"100\" value=\"%5\">%6"
            "<input type=\"radio\" class=\"kind-radio\" name=\"kind\" value=\"xtream\" "
            "id=\"kind-xtream\"%7>"
            "<input type=\"radio\" class=\"kind-radio\" name=\"kind\" value=\"m3u\" id=\"kind-m3u\"%8>"
            "<div class=\"kinds\"><label for=\"kind-xtream\">Xtream panel</label>"
            "<label for=\"kind-m3u\">M3U adresi</label></div>"
            "<div class=\"group xtream-fields\">"
            "<label for=\"server\">Sunucu adresi</label>"
            "<input type=\"url\" id=\"server\" name=\"server\" maxlength=\"2048\" "
            "placeholder=\"http://sunucu.com:8080\" value=\"%9\">%10"
            "<label for=\"username\">Kullanıcı adı</label>"
            "<input type=\"text\" id=\"username\" name=\"username\" maxlength=\"255\" "
            "autocomplete=\"off\" "
            "autocapitalize=\"none\" value=\"%11\">%12"
            "<label for=\"password\">Şifre</label>"
            "<input type=\"password\" id=\"password\" name=\"password\" maxlength=\"255\" "
            "autocomplete=\"off\">%13</div>"
            "<div class=\"group m3u-fields\">"
            "<label for=\"m3u_url\">M3U adresi</label>"
            "<input type=\"url\" id=\"m3u_url\" name=\"m3u_url\" maxlength=\"2048\" "
            "placeholder=\"https://…/liste.m3u\" value=\"%14\">%15</div>"
            "<button type=\"submit\">Playlist ekle</button></form>"),
        {escapeHtml(code), errorBox(error), hidden(QStringLiteral("csrf"), QString::fromLatin1(csrf)),
         hidden(QStringLiteral("grant"), QString::fromLatin1(grant)), escapeHtml(v.name),
         fieldErrors(errors, QStringLiteral("name")), m3u ? QString() : QStringLiteral(" checked"),
         m3u ? QStringLiteral(" checked") : QString(), escapeHtml(v.server),
         fieldErrors(errors, QStringLiteral("server")), escapeHtml(v.username),
         fieldErrors(errors, QStringLiteral("username")), fieldErrors(errors, QStringLiteral("password")),
         escapeHtml(v.m3uUrl), fieldErrors(errors, QStringLiteral("m3u_url"))});
}

} // namespace

// While the database is away: the client may try again shortly, and is told when.
HttpResponse Service::unavailable(const HttpRequest& request) {
    const QString sentence =
        QStringLiteral("Hizmet şu anda kullanılamıyor. Lütfen birkaç saniye sonra tekrar deneyin.");
    // People on the activation pages get a page and other callers get JSON. Nothing here touches
    // the store, so the answer can be built while it is down.
    HttpResponse r = request.path.startsWith(QStringLiteral("/aktivasyon"))
                         ? pageResponse(503, QStringLiteral("Velmor – Hizmet kullanılamıyor"),
                                        QStringLiteral("<h1>Hizmet kullanılamıyor</h1>") + errorBox(sentence))
                         : jsonError(503, QStringLiteral("service_unavailable"), sentence);
    r.setHeader("Retry-After", QByteArray::number(retryAfterSeconds));
    return r;
}

// The token is computed from the cookie whenever it is needed and is not stored. The label "csrf"
// keeps it from being interchangeable with a grant's MAC. This base64 form has no characters that
// need escaping in a form field.
QByteArray Service::csrfFor(const QByteArray& cookie) const {
    return secrets_.mac("csrf", cookie)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray Service::grantFor(qint64 deviceId, const QByteArray& cookie) const {
    // The readable part is device id and end time: for device 7 at second 1000 it is "7.2800". The
    // MAC follows after another dot.
    const QByteArray payload = QByteArray::number(deviceId) + '.' +
                               QByteArray::number(QDateTime::currentSecsSinceEpoch() + grantLifetimeSec);
    // The cookie goes into the MAC but not into the grant, so a grant copied to another browser
    // does not pass there. The order and the dots must match deviceFromGrant exactly.
    return payload + '.' +
           secrets_.mac("grant", payload + '.' + cookie)
               .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<Device> Service::deviceFromGrant(const QByteArray& grant, const QByteArray& cookie) {
    const QList<QByteArray> parts = grant.split('.');
    // The URL form of base64 contains no dot, so a grant made by grantFor splits into exactly
    // three parts.
    if (parts.size() != 3) return std::nullopt;
    const QByteArray payload = parts[0] + '.' + parts[1];
    const QByteArray expected = secrets_.mac("grant", payload + '.' + cookie)
                                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // Compared before the numbers are used. Once the MAC fits, both are known to come from
    // grantFor, which is why the conversions below do without an error flag.
    if (!Secrets::equalConstantTime(expected, parts[2])) return std::nullopt;
    // The grant still holds during the very second in which it ends.
    if (parts[1].toLongLong() < QDateTime::currentSecsSinceEpoch()) return std::nullopt;
    // The device is loaded again on each use, so a device removed or blocked since the key check
    // is noticed at once.
    return store_.deviceById(parts[0].toLongLong());
}

HttpResponse Service::page(const HttpRequest& request) {
    const QString& path = request.path;
    // The style sheet is the same for everyone and may be cached for an hour; after a change,
    // browsers can show the old one for that long.
    if (path == u"/aktivasyon/stil.css") {
        if (request.method != "GET") return methodNotAllowed("GET");
        HttpResponse r;
        r.body = pageCss;
        r.headers = {{"Content-Type", "text/css; charset=utf-8"},
                     {"Cache-Control", "public, max-age=3600"},
                     {"X-Content-Type-Options", "nosniff"}};
        return r;
    }
    if (path == u"/aktivasyon") {
        if (request.method == "GET") return pageKeyForm(request);
        if (request.method == "POST") return pageCheckKey(request);
        return methodNotAllowed("GET, POST");
    }
    // Both paths take POST alone, because they need the token and the grant, which travel in the
    // form's hidden fields.
    if (path == u"/aktivasyon/playlist" || path == u"/aktivasyon/yeni") {
        if (request.method != "POST") return methodNotAllowed("POST");
        return path == u"/aktivasyon/playlist" ? pageAddPlaylist(request) : pageNewPlaylist(request);
    }
    return pageResponse(404, QStringLiteral("Bulunamadı"), QStringLiteral("<h1>Sayfa bulunamadı</h1>"));
}

HttpResponse Service::pageKeyForm(const HttpRequest& request) {
    // A cookie the browser already has is kept, because the tokens in other open tabs were
    // computed from it. A new one would make those forms end as an expired session.
    QByteArray cookie = cookieValue(request);
    const bool fresh = cookie.isEmpty();
    if (fresh) cookie = Secrets::randomToken(32);
    const QString code =
        normaliseCode(request.query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded));
    HttpResponse r = pageResponse(200, QStringLiteral("Velmor – Playlist ekle"),
                                  keyForm(code, csrfFor(cookie), QString()));
    if (fresh) {
        // The path keeps the cookie away from the API calls, scripts cannot read it, and requests
        // coming from other sites do not carry it. Without a lifetime it goes when the browser
        // session ends.
        QByteArray c = cookieName + '=' + cookie + "; Path=/aktivasyon; HttpOnly; SameSite=Strict";
        // Decided by the public address and not by options_.tls, so it also holds when something
        // in front of this program handles TLS. On a plain HTTP address browsers would drop a
        // Secure cookie, and each post would then end as an expired session.
        if (options_.publicUrl.startsWith(QStringLiteral("https://"))) c += "; Secure";
        r.setHeader("Set-Cookie", c);
    }
    return r;
}

// The code is encoded twice, first for the query and then for the attribute that holds the link.
// An empty code gives a link to an empty form.
static HttpResponse sessionExpired(const QString& code) {
    return pageResponse(
        403, QStringLiteral("Oturum süresi doldu"),
        QStringLiteral("<h1>Oturum süresi doldu</h1><div class=\"error\" role=\"alert\">Sayfayı yenileyip "
                       "tekrar deneyin.</div><p><a href=\"/aktivasyon?code=%1\">Baştan başla</a></p>")
            .arg(escapeHtml(QString::fromLatin1(QUrl::toPercentEncoding(code)))));
}

HttpResponse Service::pageCheckKey(const HttpRequest& request) {
    const QUrlQuery form = formBody(request);
    const QString code = normaliseCode(formValue(form, QStringLiteral("code")));
    const QByteArray cookie = cookieValue(request);
    // Checked before the attempt is reserved, so a post from another site or a stale tab does not
    // use up tries of the code or the address.
    if (cookie.isEmpty() ||
        !Secrets::equalConstantTime(csrfFor(cookie), formValue(form, QStringLiteral("csrf")).toLatin1()))
        return sessionExpired(code);

    const QString title = QStringLiteral("Velmor – Playlist ekle");
    const QString address = clientAddress(request.peer);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 since = now - options_.keyWindowMs;
    // The attempt is counted before the key is looked at and given back when it was right.
    // Checking first and counting later would let many parallel requests all pass the limit. Wrong
    // keys stay counted, per code and per address, until they fall out of the window.
    const std::optional<qint64> attempt = store_.reserveKeyAttempt(
        code, address, since, options_.keyFailuresPerCode, options_.keyFailuresPerAddress, now);
    if (!attempt) {
        HttpResponse r = pageResponse(
            429, title,
            keyForm(code, csrfFor(cookie),
                    QStringLiteral("Çok fazla hatalı deneme yapıldı. Lütfen %1 dakika sonra tekrar deneyin.")
                        .arg(options_.keyWindowMs / 60000)));
        // The wait named is the whole window, in seconds here and in minutes in the text: 900000
        // ms gives 900 and 15.
        r.setHeader("Retry-After", QByteArray::number(options_.keyWindowMs / 1000));
        return r;
    }
    const QString key = formValue(form, QStringLiteral("key")).trimmed();
    const std::optional<Device> device = code.isEmpty() ? std::nullopt : store_.deviceByCode(code);
    // An unknown code and a wrong key get the same message, so the page does not reveal which
    // codes exist. The missing device is tested first, as the key is read from it.
    if (!device || !Secrets::equalConstantTime(device->key.toUtf8(), key.toUtf8()))
        return pageResponse(422, title,
                            keyForm(code, csrfFor(cookie), QStringLiteral("Cihaz ID veya anahtar hatalı.")));
    // Stands before the test for a block, because the key was right and the try should not count
    // against the user.
    store_.releaseKeyAttempt(*attempt);
    if (device->blocked)
        return pageResponse(403, title,
                            keyForm(code, csrfFor(cookie), QStringLiteral("Bu cihaz engellenmiş.")));
    // This is where a grant is issued. The later forms carry it along instead of the key.
    return pageResponse(
        200, title,
        playlistForm(device->code, csrfFor(cookie), grantFor(device->id, cookie), {}, {}, QString()));
}

// A playlist form posted after the key was accepted: its CSRF token and its grant must belong to this
// browser's cookie, and the device must not be blocked.
std::variant<Service::GrantedForm, HttpResponse> Service::grantedForm(const HttpRequest& request) {
    // The grant and the device start empty and are filled after the token has passed. A caller
    // that receives a GrantedForm can use both without further checks.
    GrantedForm g{formBody(request), cookieValue(request), {}, {}};
    if (g.cookie.isEmpty() ||
        !Secrets::equalConstantTime(csrfFor(g.cookie), formValue(g.form, QStringLiteral("csrf")).toLatin1()))
        return sessionExpired(QString());
    g.grant = formValue(g.form, QStringLiteral("grant")).toLatin1();
    const std::optional<Device> device = deviceFromGrant(g.grant, g.cookie);
    // The code is passed on for the link back when the device is known but blocked; otherwise
    // there is none to show.
    if (!device || device->blocked) return sessionExpired(device ? device->code : QString());
    g.device = *device;
    return g;
}

HttpResponse Service::pageNewPlaylist(const HttpRequest& request) {
    auto granted = grantedForm(request);
    if (auto* refusal = std::get_if<HttpResponse>(&granted)) return std::move(*refusal);
    // Nothing is stored here: the page is the same blank form as after the key check, with the
    // device taken from the grant.
    const GrantedForm& g = std::get<GrantedForm>(granted);
    // The grant goes on as it is: it ends 30 minutes after the key was checked, however many forms follow.
    return pageResponse(200, QStringLiteral("Velmor – Playlist ekle"),
                        playlistForm(g.device.code, csrfFor(g.cookie), g.grant, {}, {}, QString()));
}

HttpResponse Service::pageAddPlaylist(const HttpRequest& request) {
    auto granted = grantedForm(request);
    if (auto* refusal = std::get_if<HttpResponse>(&granted)) return std::move(*refusal);
    const GrantedForm& g = std::get<GrantedForm>(granted);
    const QUrlQuery& form = g.form;
    const QByteArray& cookie = g.cookie;
    const QByteArray& grant = g.grant;
    const Device* device = &g.device;

    PlaylistFormValues v;
    // Other values count as "xtream", so the code below has just two kinds to deal with and the
    // type check in validatePlaylist cannot fail.
    v.kind =
        formValue(form, QStringLiteral("kind")) == u"m3u" ? QStringLiteral("m3u") : QStringLiteral("xtream");
    v.name = formValue(form, QStringLiteral("name"));
    v.server = formValue(form, QStringLiteral("server")).trimmed();
    v.username = formValue(form, QStringLiteral("username")).trimmed();
    v.m3uUrl = formValue(form, QStringLiteral("m3u_url")).trimmed();
    // Kept apart from v, so it cannot end up in the form that is shown again, and left untrimmed
    // like the password of the JSON calls.
    const QString password = formValue(form, QStringLiteral("password"));

    // The form is turned into the body of a JSON call so that both ways in share the rules of
    // validatePlaylist. For an M3U address the account is left out, even if the hidden inputs held
    // something.
    QJsonObject body{{QStringLiteral("name"), v.name}, {QStringLiteral("type"), v.kind}};
    if (v.kind == u"xtream") {
        body.insert(QStringLiteral("url"), v.server);
        body.insert(QStringLiteral("username"), v.username);
        body.insert(QStringLiteral("password"), password);
    } else {
        body.insert(QStringLiteral("url"), v.m3uUrl);
    }
    Playlist fields;
    FieldErrors errors = validatePlaylist(body, fields);
    // The form names the address field after the kind; a panel needs its account.
    for (auto& e : errors)
        if (e.first == u"url")
            e.first = v.kind == u"xtream" ? QStringLiteral("server") : QStringLiteral("m3u_url");
    // The JSON calls accept a panel without an account; this form does not. A value that is too
    // long is not empty, so these lines cannot add a second entry for a field already listed.
    if (v.kind == u"xtream") {
        if (v.username.isEmpty())
            errors.append({QStringLiteral("username"), {QStringLiteral("Kullanıcı adı zorunludur.")}});
        if (password.isEmpty())
            errors.append({QStringLiteral("password"), {QStringLiteral("Şifre zorunludur.")}});
    }
    const QString title = QStringLiteral("Velmor – Playlist ekle");
    // Also covers the case where validatePlaylist was content and had filled the fields but the
    // account is missing. The grant goes back into the form, so the user can correct it without
    // entering the key again.
    if (!errors.isEmpty())
        return pageResponse(422, title,
                            playlistForm(device->code, csrfFor(cookie), grant, v, errors,
                                         QStringLiteral("Lütfen işaretli alanları düzelt.")));
    const std::optional<Playlist> created = store_.addPlaylist(device->id, fields, options_.playlistLimit);
    // What was typed is shown again without field marks, since the limit has nothing to do with a
    // single input.
    if (!created)
        return pageResponse(422, title,
                            playlistForm(device->code, csrfFor(cookie), grant, v, {},
                                         QStringLiteral("Bu cihaz için playlist limitine ulaşıldı.")));
    // Shows the name as stored, which is what the store returned and not the raw input. The button
    // posts the token and the same grant to pageNewPlaylist, so a further playlist needs no new
    // key while the grant lasts.
    return pageResponse(
        200, QStringLiteral("Velmor – Playlist eklendi"),
        QStringLiteral(
            "<h1>Playlist eklendi</h1><div class=\"ok\" role=\"status\">“%1” cihaza eklendi. Cihazın birkaç "
            "saniye içinde güncellenecek.</div>"
            "<form method=\"post\" action=\"/aktivasyon/yeni\">%2%3"
            "<button type=\"submit\" class=\"secondary\">Başka bir playlist ekle</button></form>")
            .arg(escapeHtml(created->name),
                 hidden(QStringLiteral("csrf"), QString::fromLatin1(csrfFor(cookie))),
                 hidden(QStringLiteral("grant"), QString::fromLatin1(grant))));
}

} // namespace velmor::backend
