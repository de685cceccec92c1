// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace velmor {

// One programme of the stored guide. Times are Unix seconds, UTC; stop > start.
struct Programme {
    qint64 start = 0;
    qint64 stop = 0;
    QString title;
    QString subTitle;
    QString description;
    QString episode; // "S1 E5", or the provider's own on-screen form
    QString icon;
    QString rating;
    QStringList categories;
    // The channel's archive holds it (set by the queries that know the channel and the moment).
    bool catchup = false;

    bool isOnAt(qint64 t) const { return start <= t && t < stop; }
    qint64 length() const { return stop - start; }
};

} // namespace velmor
