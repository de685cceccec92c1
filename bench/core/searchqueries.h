// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace velmor::bench {

// The mixed search queries every search benchmark times, so their figures compare.
inline QStringList searchQueries() {
    return {QStringLiteral("s"),
            QStringLiteral("k"),
            QStringLiteral("haber"),
            QStringLiteral("spor"),
            QStringLiteral("show tv"),
            QStringLiteral("sinema max"),
            QStringLiteral("5"),
            QStringLiteral("1250"),
            QStringLiteral("çocuk"),
            QStringLiteral("İSTANBUL"),
            QStringLiteral("şampiyon ışık"),
            QStringLiteral("yeşil"),
            QStringLiteral("gold plus"),
            QStringLiteral("zzz"),
            QStringLiteral("a")};
}

} // namespace velmor::bench
