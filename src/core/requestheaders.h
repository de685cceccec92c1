// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>
#include <utility>

namespace velmor {

// The HTTP header fields a playlist asks for its streams (user agent, referrer, cookies, …).
// Stored compactly as "Name: value" lines joined by "\n"; a list without any costs nothing.
class RequestHeaders {
public:
    using Field = std::pair<QByteArray, QByteArray>;
    using Fields = QList<Field>;

    static QByteArray encode(const Fields& fields);
    static Fields decode(QByteArrayView encoded);

    // Sets name to value, replacing a field of the same name (any letter case). Names are written in
    // their usual form ("user-agent" → "User-Agent", "referrer" → "Referer"); a name that is not an
    // HTTP token is dropped, and so are line breaks and NULs in the value (no header can be smuggled in).
    static void set(Fields& fields, QByteArrayView name, QByteArrayView value);
    // over's fields replace those of the same name in under.
    static Fields merged(Fields under, const Fields& over);
    static std::optional<QByteArray> value(const Fields& fields, QByteArrayView name);
    static QByteArray canonicalName(QByteArrayView name);
    static bool isToken(QByteArrayView name);

    // A value fit for a log or the inspector: cookies, authorisations and values that look like
    // tokens (long, without spaces, letters mixed with digits) are "***".
    static QByteArray redactedValue(QByteArrayView name, QByteArrayView value);
};

} // namespace velmor
