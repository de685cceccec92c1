// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlistsource.h"

#include "errors.h"
#include "orderedjson.h"

#include <QJsonValue>
#include <cmath>

namespace velmor {

namespace {
// Turns a playlist source into JSON and back. toJson and toJsonText write the same seven members,
// one as an object and the other as text in a fixed order, so a change to the members has to be
// made in both and in fromJson. Optional texts that are absent go out as null and come back as
// absent. Reading throws TypeError on a bad id or text but is lenient about the type.
QJsonValue orNull(const std::optional<QString>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// A missing key and an explicit null both read as absent, while an empty string stays a present
// value.
std::optional<QString> optionalText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString())
        throw TypeError(QStringLiteral("playlist: \"%1\" is not a string").arg(QLatin1String(key)));
    return v.toString();
}

QString requiredText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        throw TypeError(QStringLiteral("playlist: \"%1\" is not a string").arg(QLatin1String(key)));
    return v.toString();
}
} // namespace

QString sourceTypeName(SourceType type) {
    switch (type) {
    case SourceType::xtream:
        return QStringLiteral("xtream");
    case SourceType::file:
        return QStringLiteral("file");
    // Leaves the switch for the shared return below, which also covers a value outside the enum.
    case SourceType::m3u:
        break;
    }
    return QStringLiteral("m3u");
}

QJsonObject PlaylistSource::toJson() const {
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("name"), name);
    o.insert(QLatin1String("type"), sourceTypeName(type));
    o.insert(QLatin1String("url"), url);
    o.insert(QLatin1String("username"), orNull(username));
    o.insert(QLatin1String("password"), orNull(password));
    o.insert(QLatin1String("epg_url"), orNull(epgUrl));
    return o;
}

QByteArray PlaylistSource::toJsonText() const {
    return orderedJson({{"id", id},
                        {"name", name},
                        {"type", sourceTypeName(type)},
                        {"url", url},
                        {"username", orNull(username)},
                        {"password", orNull(password)},
                        {"epg_url", orNull(epgUrl)}});
}

PlaylistSource PlaylistSource::fromJson(const QJsonObject& o) {
    // A JSON integer: a number without a fraction that a 64-bit integer holds exactly.
    const QJsonValue idValue = o.value(QLatin1String("id"));
    const double d = idValue.toDouble();
    if (!idValue.isDouble() || std::trunc(d) != d || std::fabs(d) > 9007199254740992.0)
        throw TypeError(QStringLiteral("playlist: \"id\" is not an integer"));
    PlaylistSource p;
    p.id = idValue.toInteger();
    p.name = requiredText(o, "name");
    p.url = requiredText(o, "url");
    const QJsonValue type = o.value(QLatin1String("type"));
    // A missing, unknown or non-string type reads as m3u without an error.
    p.type = type == QJsonValue(QLatin1String("xtream")) ? SourceType::xtream
             : type == QJsonValue(QLatin1String("file")) ? SourceType::file
                                                         : SourceType::m3u;
    p.username = optionalText(o, "username");
    p.password = optionalText(o, "password");
    p.epgUrl = optionalText(o, "epg_url");
    return p;
}

} // namespace velmor
