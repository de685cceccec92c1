// SPDX-License-Identifier: GPL-3.0-or-later
#ifdef _WIN32

#include "dpapi.h"

#include <span>

namespace velmor {

namespace {
// An absent result stays absent and is not turned into empty bytes; data is copied into a
// QByteArray of its own.
std::optional<QByteArray> toQt(const std::optional<win32::Bytes>& bytes) {
    if (!bytes) return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
}

// Borrows the bytes without copying, so data must outlive the span; both callers use it within one
// call.
std::span<const unsigned char> view(const QByteArray& data) {
    return {reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size())};
}
} // namespace

std::optional<QByteArray> Dpapi::protect(const QByteArray& data) {
    return toQt(win32::Dpapi::protect(view(data)));
}

std::optional<QByteArray> Dpapi::unprotect(const QByteArray& data) {
    return toQt(win32::Dpapi::unprotect(view(data)));
}

} // namespace velmor

#endif
