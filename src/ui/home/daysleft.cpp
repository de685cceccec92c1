// SPDX-License-Identifier: GPL-3.0-or-later
#include "daysleft.h"

namespace velmor::ui {

DaysLeft DaysLeft::between(const QDateTime& now, const QDateTime& expiry, const QTimeZone& zone) {
    const QDateTime a = now.toTimeZone(zone);
    const QDateTime b = expiry.toTimeZone(zone);
    // Calendar days plus the clock difference: both read as the user's clock shows them.
    const qint64 ms = a.date().daysTo(b.date()) * kDayMs + a.time().msecsTo(b.time());
    return DaysLeft{ms};
}

QString DaysLeft::text() const {
    if (passed()) return QStringLiteral("doldu");
    if (days() == 0) return QStringLiteral("bugün bitiyor");
    return QString::number(days()) + QStringLiteral(" gün kaldı");
}

} // namespace velmor::ui
