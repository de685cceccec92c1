// SPDX-License-Identifier: GPL-3.0-or-later
#include "appconfig.h"

#include <QUrl>

namespace velmor {

QString AppConfig::baseUrl() {
    QString url = QStringLiteral(VELMOR_API_BASE_URL);
    // Strips every trailing slash, "host//" to "host", so paths can start with their own.
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

bool AppConfig::misconfigured() {
    return misconfigured(baseUrl());
}

bool AppConfig::misconfigured(const QString& baseUrl) {
    return baseUrl.endsWith(QStringLiteral(".test"));
}

QString AppConfig::activationLink(const QString& deviceCode) {
    return baseUrl() + QStringLiteral("/aktivasyon?code=") +
           QString::fromLatin1(QUrl::toPercentEncoding(deviceCode));
}

} // namespace velmor
