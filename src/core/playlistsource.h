// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "enums.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmor {

struct PlaylistSource {
    qint64 id = 0;
    QString name;
    SourceType type = SourceType::m3u;
    QString url; // file: the list's absolute path
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> epgUrl;

    // All seven keys, absent values as null. QJsonObject keeps its keys sorted; toJsonText writes
    // them in their own order (id, name, type, url, username, password, epg_url).
    QJsonObject toJson() const;
    QByteArray toJsonText() const;
    // Throws TypeError when "id" is not an integer or "name"/"url" are not strings.
    static PlaylistSource fromJson(const QJsonObject& object);
    bool operator==(const PlaylistSource&) const = default;
};

QString sourceTypeName(SourceType type);

} // namespace velmor
