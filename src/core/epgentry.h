// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

namespace velmor {

// A guide programme as a half-open span: its start instant counts as live, its end does not.
struct EpgEntry {
    QString title;
    QDateTime start;
    QDateTime end;

    bool isLiveAt(const QDateTime& t) const { return start <= t && t < end; }
    double progressAt(const QDateTime& t) const;
};

} // namespace velmor
