// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace velmor::backend {

// The activation page's form bodies (application/x-www-form-urlencoded): '+' is a space, the rest
// percent-decoded as UTF-8 (malformed bytes become U+FFFD).
QUrlQuery parseForm(const QByteArray& body);
QString formValue(const QUrlQuery& form, const QString& key);

// The value of cookie `name` from the Cookie headers (names lower-cased), when it has the shape
// this service gives its cookies (43 base64url characters); empty otherwise.
QByteArray sessionCookie(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name);

} // namespace velmor::backend
