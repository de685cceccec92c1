// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace velmor {

// No key can be had right now (a locked, slow or missing keyring); a later call may succeed.
class KeyUnavailable : public std::runtime_error {
public:
    KeyUnavailable()
        : std::runtime_error("no key available") {}
};

// A protect/unprotect pair for the secure store: bytes in, bytes or nothing out. Either may also
// throw; the store treats that like nothing, except KeyUnavailable, which it keeps apart from "does
// not open" so that sealed values are not taken for absent. Both may be called from a worker thread.
struct DataProtection {
    std::function<std::optional<QByteArray>(const QByteArray&)> protect;
    std::function<std::optional<QByteArray>(const QByteArray&)> unprotect;
};

// Where the sealing key comes from: the 32 key bytes, or nothing when no key can be had.
using KeySource = std::function<std::optional<QByteArray>()>;

// Seals values with libsodium's crypto_secretbox (XSalsa20-Poly1305) under a 256-bit key; each value
// gets a fresh random nonce, stored in front of the sealed bytes. The key is asked from the source at
// first use and kept once it came; while it has not, every call asks again and throws KeyUnavailable
// when the source gives nothing (calls that waited for another call's failed attempt share it).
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
    std::mutex mutex_;             // one key fetch at a time
    quint64 attempts_ = 0;         // finished fetches, guarded by mutex_
    unsigned char* key_ = nullptr; // sodium_malloc'ed, 32 bytes; null until a key came
};

// The key kept in the desktop's Secret Service (libsecret) under the attribute purpose=secure-store,
// created with random bytes when it is not there yet. Nothing when no Secret Service answers, or
// when it has not answered within the limit (a prompt nobody can see must not stop the start-up).
// After a failed fetch the next ones get retryLimit at most, so a dead keyring costs little each time.
KeySource secretServiceKey(std::chrono::milliseconds limit = std::chrono::seconds(30),
                           std::chrono::milliseconds retryLimit = std::chrono::seconds(3));

// This platform's protection: DPAPI on Windows; elsewhere a SecretBox keyed from the Secret Service.
DataProtection platformProtection();

} // namespace velmor
