// SPDX-License-Identifier: GPL-3.0-or-later
#include "accountinfo.h"

namespace velmor {

// Trusts an expired status in any letter case first; without a date nothing expires.
bool AccountInfo::expiredAt(const QDateTime& now) const {
    if (status.toLower() == QLatin1String("expired")) return true;
    if (!expiresAt) return false;
    return *expiresAt < now;
}

} // namespace velmor
