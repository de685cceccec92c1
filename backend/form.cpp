// SPDX-License-Identifier: GPL-3.0-or-later
#include "form.h"

#include <QUrl>
#include <algorithm>

namespace velmor::backend {

QUrlQuery parseForm(const QByteArray& body) {
    QByteArray text = body;
    // Done before any percent-decoding, so a literal plus, which arrives as %2B, survives:
    // "a+b%2Bc" reads as "a b+c".
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text));
}

QString formValue(const QUrlQuery& form, const QString& key) {
    // The first match wins when a key repeats; a missing key and an empty value both give an empty
    // string.
    return form.queryItemValue(key, QUrl::FullyDecoded);
}

QByteArray sessionCookie(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name) {
    for (const auto& [header, value] : headers) {
        if (header != "cookie") continue;
        for (const QByteArray& part : value.split(';')) {
            const QByteArray p = part.trimmed();
            // Including the '=' keeps a longer cookie name that merely begins with this one from
            // matching.
            if (!p.startsWith(name + '=')) continue;
            const QByteArray v = p.mid(name.size() + 1);
            // Only values this service could have made.
            if (v.size() == 43 && std::all_of(v.begin(), v.end(), [](char c) {
                    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
                }))
                return v;
        }
    }
    // A same-named cookie of another shape does not end the search, so this is reached only after
    // every header is tried.
    return {};
}

} // namespace velmor::backend
