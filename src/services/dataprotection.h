#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace velmor {

// A protect/unprotect pair for the secure store: bytes in, bytes or nothing out. Either may also
// throw; the store treats that like nothing. Both may be called from a worker thread.
struct DataProtection {
    std::function<std::optional<QByteArray>(const QByteArray&)> protect;
    std::function<std::optional<QByteArray>(const QByteArray&)> unprotect;
};

// Where the sealing key comes from: the 32 key bytes, or nothing when no key can be had.
using KeySource = std::function<std::optional<QByteArray>()>;

// Seals values with libsodium's crypto_secretbox (XSalsa20-Poly1305) under a 256-bit key; each value
// gets a fresh random nonce, stored in front of the sealed bytes. The key is asked from the source
// once, at first use; when that fails, protect and unprotect give nothing for the rest of the run.
class SecretBox {
public:
    explicit SecretBox(KeySource source);
    ~SecretBox();
    SecretBox(const SecretBox&) = delete;
    SecretBox& operator=(const SecretBox&) = delete;

    std::optional<QByteArray> protect(const QByteArray& plain);
    std::optional<QByteArray> unprotect(const QByteArray& sealed);

    // The pair over a shared box.
    static DataProtection protection(std::shared_ptr<SecretBox> box);

private:
    const unsigned char* key();
    KeySource source_;
    std::once_flag once_;
    unsigned char* key_ = nullptr; // sodium_malloc'ed, 32 bytes; null when no key came
};

// The key kept in the desktop's Secret Service (libsecret) under the attribute purpose=secure-store,
// created with random bytes when it is not there yet. Nothing when no Secret Service answers, or
// when it has not answered within the limit (a prompt nobody can see must not stop the start-up).
KeySource secretServiceKey(std::chrono::milliseconds limit = std::chrono::seconds(30));

// This platform's protection: DPAPI on Windows; elsewhere a SecretBox keyed from the Secret Service.
DataProtection platformProtection();

} // namespace velmor
