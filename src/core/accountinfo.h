// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace velmor {

// The IPTV provider's account, not anything of this application.
struct AccountInfo {
    QString status = QStringLiteral("Active");
    std::optional<QDateTime> expiresAt;
    std::optional<qint64> maxConnections;
    std::optional<qint64> activeConnections;
    bool isTrial = false;

    bool expired() const { return expiredAt(QDateTime::currentDateTimeUtc()); }
    bool expiredAt(const QDateTime& now) const;
};

} // namespace velmor
