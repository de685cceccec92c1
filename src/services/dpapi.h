// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#ifdef _WIN32

#include "win32/dpapi.h"

#include <QByteArray>
#include <optional>

namespace velmor {

// Windows data protection under the current user's account, for the secure store's "d:" values;
// the system calls live in the Win32 layer (src/platform/win32). Throws when DPAPI is not there.
class Dpapi {
public:
    static std::optional<QByteArray> protect(const QByteArray& data);
    static std::optional<QByteArray> unprotect(const QByteArray& data);

    using DataBlob = win32::Dpapi::DataBlob;
};

} // namespace velmor

#endif
