// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace velmor::ui {

// Time left on a provider account, counted on the local wall clock: an expiry a week ahead at the
// same clock time is 7 days away even when a daylight-saving change falls in between (an hour
// more or less of elapsed time must not turn "7 gün" into "6 gün" or hide the warning).
struct DaysLeft {
    qint64 msecs = 0; // wall-clock milliseconds from now to the expiry; negative once it passed

    static DaysLeft between(const QDateTime& now, const QDateTime& expiry,
                            const QTimeZone& zone = QTimeZone::systemTimeZone());

    bool passed() const { return msecs < 0; }
    // Whole days, truncated toward zero.
    qint64 days() const { return msecs / kDayMs; }
    // Less than a week remains, or none.
    bool warning() const { return msecs < 7 * kDayMs; }
    // "doldu", "bugün bitiyor" or n + " gün kaldı".
    QString text() const;

    static constexpr qint64 kDayMs = 86'400'000;
};

} // namespace velmor::ui
