// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmor::win32 {

using Bytes = std::vector<unsigned char>;

// Windows data protection under the current user's account (CryptProtectData / CryptUnprotectData
// from crypt32.dll, LocalFree from kernel32.dll), without prompts, entropy or the machine-wide flag:
// only the same user on the same machine can unprotect. Both give nothing when the system refuses
// (for unprotect: bytes that were not protected for this user, or were changed), and throw
// std::runtime_error when the functions cannot be found. Safe from any thread.
class Dpapi {
public:
    static std::optional<Bytes> protect(std::span<const unsigned char> data) { return call(data, true); }
    static std::optional<Bytes> unprotect(std::span<const unsigned char> data) { return call(data, false); }

    // Laid out as Windows' DATA_BLOB.
    struct DataBlob {
        std::uint32_t cbData;
        unsigned char* pbData;
    };

private:
    static std::optional<Bytes> call(std::span<const unsigned char> data, bool protect);
};

} // namespace velmor::win32
