// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringView>

namespace velmor::jsontext {

// Appends text as a JSON string literal (quotes included), UTF-8. Our own files are written by hand
// because QJsonObject sorts its members and the stores keep their order.
void appendString(QByteArray& out, QStringView text);
void appendString(QByteArray& out, QByteArrayView utf8);

} // namespace velmor::jsontext
