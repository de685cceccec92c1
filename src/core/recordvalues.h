// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// Value rules the record constructors share.
namespace velmor::record {

// An image address that does not begin with "http" counts as absent.
inline std::optional<QString> httpOnly(std::optional<QString> v) {
    if (v && !v->startsWith(QLatin1String("http"))) return std::nullopt;
    return v;
}
inline std::optional<QString> nonEmpty(std::optional<QString> v) {
    return v && !v->isEmpty() ? v : std::nullopt;
}
inline std::optional<double> positive(std::optional<double> v) {
    return v && *v > 0 ? v : std::nullopt;
}

// Text kept as UTF-8 in a buffer of exactly its size (toUtf8 leaves room for three bytes a
// character); an absent or empty text is the empty buffer.
inline QByteArray exactUtf8(const std::optional<QString>& v) {
    if (!v || v->isEmpty()) return QByteArray();
    const QByteArray wide = v->toUtf8();
    return QByteArray(wide.constData(), wide.size());
}
inline std::optional<QString> textOf(const QByteArray& utf8) {
    if (utf8.isEmpty()) return std::nullopt;
    return QString::fromUtf8(utf8);
}
inline std::optional<QDateTime> timeOf(qint64 msecs, qint64 none) {
    if (msecs == none) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

} // namespace velmor::record
