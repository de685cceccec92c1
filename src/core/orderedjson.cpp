// SPDX-License-Identifier: GPL-3.0-or-later
#include "orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmor {

QByteArray orderedJson(const QList<QPair<const char*, QJsonValue>>& members) {
    QByteArray out = "{";
    for (const auto& [key, value] : members) {
        if (out.size() > 1) out += ',';
        out += '"' + QByteArray(key) + "\":";
        // Qt writes a lone value only inside an array: write one and take the brackets off.
        const QByteArray inArray = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        out += inArray.mid(1, inArray.size() - 2);
    }
    return out + '}';
}

} // namespace velmor
