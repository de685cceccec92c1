#pragma once

#ifdef _WIN32

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace velmor {

// Windows data protection under the current user's account (CryptProtectData / CryptUnprotectData).
class Dpapi {
public:
    static std::optional<QByteArray> protect(const QByteArray& data) { return call(data, true); }
    static std::optional<QByteArray> unprotect(const QByteArray& data) { return call(data, false); }

    // Laid out as Windows' DATA_BLOB.
    struct DataBlob {
        std::uint32_t cbData;
        unsigned char* pbData;
    };

private:
    static std::optional<QByteArray> call(const QByteArray& data, bool protect);
};

} // namespace velmor

#endif
