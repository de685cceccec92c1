// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>

namespace velmor {

// A JSON object written member by member in the order given (QJsonObject sorts its keys).
QByteArray orderedJson(const QList<QPair<const char*, QJsonValue>>& members);

} // namespace velmor
