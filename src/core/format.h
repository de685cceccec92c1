// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>

namespace velmor {

// 5 Oca 2024, in the time zone the instant carries
QString formatDate(const QDateTime& time);
// 59:59 below an hour, else 1:02:03
QString formatClock(std::chrono::milliseconds d);
// 45 sn, 12 dk, 1 sa 30 dk
QString formatDuration(std::chrono::milliseconds d);
// 09:05
QString hhmm(const QDateTime& time);

} // namespace velmor
