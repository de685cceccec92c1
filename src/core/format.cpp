// SPDX-License-Identifier: GPL-3.0-or-later
#include "format.h"

#include <algorithm>

namespace velmor {

namespace {
// Formats dates, clock times and durations for display, with Turkish abbreviations. formatClock
// and formatDuration first reduce their input to whole seconds, dropping the fraction and raising
// negatives to zero, then split it by integer division. Two-digit padding is a minimum width, so
// longer numbers stay whole.
QString two(qint64 v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
} // namespace

QString formatDate(const QDateTime& time) {
    static const char* const months[] = {"Oca", "Şub", "Mar", "Nis", "May", "Haz",
                                         "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"};
    const QDate d = time.date();
    // An invalid date has month 0, which would index before the start of the table.
    if (!d.isValid()) return QString();
    return QStringLiteral("%1 %2 %3")
        .arg(d.day())
        .arg(QString::fromUtf8(months[d.month() - 1]))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

namespace {
// Negative durations (a position before the start) read as zero.
qint64 wholeSeconds(std::chrono::milliseconds d) {
    return std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(d).count());
}
} // namespace

QString formatClock(std::chrono::milliseconds d) {
    const qint64 total = wholeSeconds(d);
    // Hours do not wrap at a day: 90000 seconds give 25:00:00.
    const qint64 h = total / 3600, m = (total / 60) % 60, s = total % 60;
    if (h == 0) return two(m) + QLatin1Char(':') + two(s);
    return QString::number(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

QString formatDuration(std::chrono::milliseconds d) {
    const qint64 total = wholeSeconds(d);
    if (total < 60) return QString::number(total) + QStringLiteral(" sn");
    if (total < 3600) return QString::number(total / 60) + QStringLiteral(" dk");
    // Leftover seconds are dropped and zero minutes still shown: 3659 seconds read as 1 sa 0 dk.
    return QString::number(total / 3600) + QStringLiteral(" sa ") + QString::number((total / 60) % 60) +
           QStringLiteral(" dk");
}

QString hhmm(const QDateTime& time) {
    return two(time.time().hour()) + QLatin1Char(':') + two(time.time().minute());
}

} // namespace velmor
