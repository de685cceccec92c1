// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataprotection.h"

#include <QDebug>
#include <QLoggingCategory>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sodium.h>
#include <thread>

#ifdef _WIN32
#include "dpapi.h"
#else
#include <libsecret/secret.h>
#endif

namespace velmor {

namespace {
constexpr size_t keyBytes = crypto_secretbox_KEYBYTES;
static_assert(keyBytes == 32);

Q_LOGGING_CATEGORY(lcStore, "velmor.store")

bool sodiumReady() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

std::mutex reasonMutex;
QString firstReason; // guarded by reasonMutex

// Why the key could not be had, kept for the one line below (the first reason tells the most).
void noteKeyProblem(const QString& reason) {
    const std::lock_guard lock(reasonMutex);
    if (firstReason.isEmpty()) firstReason = reason;
}

// Said once a process, however many values are then stored without a key.
void noteNoKeyring() {
    static std::once_flag said;
    std::call_once(said, [] {
        QString reason;
        {
            const std::lock_guard lock(reasonMutex);
            reason = firstReason;
        }
        qCWarning(lcStore).noquote() << "secure store: no keyring (Secret Service) on this session; the "
                                        "device's token and the playlists' passwords are kept unsealed"
                                     << (reason.isEmpty() ? QString() : QStringLiteral("(%1)").arg(reason));
    });
}
} // namespace

SecretBox::SecretBox(KeySource source)
    : source_(std::move(source)) {}

SecretBox::~SecretBox() {
    if (key_) sodium_free(key_);
}

const unsigned char* SecretBox::key() {
    // Read before waiting: when an attempt finishes while this call waits for it, its outcome is
    // this call's too (callers queued behind a stalled keyring do not each wait the limit again).
    quint64 seen;
    {
        const std::lock_guard lock(mutex_);
        if (key_) return key_;
        seen = attempts_;
    }
    const std::lock_guard lock(mutex_);
    if (key_) return key_;
    if (attempts_ != seen) throw KeyUnavailable();
    ++attempts_;
    if (!sodiumReady() || !source_) throw KeyUnavailable();
    std::optional<QByteArray> k;
    try {
        k = source_();
    } catch (const std::exception& e) {
        noteKeyProblem(QStringLiteral("key source failed: ") + QString::fromLocal8Bit(e.what()));
    }
    if (!k || size_t(k->size()) != keyBytes) {
        noteNoKeyring();
        throw KeyUnavailable();
    }
    auto* mem = static_cast<unsigned char*>(sodium_malloc(keyBytes));
    if (!mem) throw KeyUnavailable();
    memcpy(mem, k->constData(), keyBytes);
    sodium_memzero(k->data(), size_t(k->size()));
    sodium_mprotect_readonly(mem);
    key_ = mem;
    return key_;
}

std::optional<QByteArray> SecretBox::protect(const QByteArray& plain) {
    const unsigned char* k = key();
    QByteArray out(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                              reinterpret_cast<const unsigned char*>(plain.constData()),
                              static_cast<unsigned long long>(plain.size()), nonce, k) != 0)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> SecretBox::unprotect(const QByteArray& sealed) {
    const unsigned char* k = key();
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (sealed.size() < overhead) return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray out(sealed.size() - overhead, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(out.data()), nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES), nonce, k) != 0)
        return std::nullopt;
    return out;
}

DataProtection SecretBox::protection(std::shared_ptr<SecretBox> box) {
    return DataProtection{[box](const QByteArray& b) { return box->protect(b); },
                          [box](const QByteArray& b) { return box->unprotect(b); }};
}

#ifndef _WIN32
namespace {

const SecretSchema* keySchema() {
    static const SecretSchema schema = {
        "org.velmor.Velmor.StoreKey",
        SECRET_SCHEMA_NONE,
        {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// Cancels the Secret Service calls of one key fetch once the limit has passed.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds limit)
        : cancellable_(g_cancellable_new())
        , watchdog_([this, limit] {
            std::unique_lock lock(mutex_);
            if (!wake_.wait_for(lock, limit, [this] { return done_; })) g_cancellable_cancel(cancellable_);
        }) {}
    ~Deadline() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        watchdog_.join();
        g_object_unref(cancellable_);
    }
    GCancellable* cancellable() const { return cancellable_; }

private:
    GCancellable* cancellable_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread watchdog_;
};

struct LookupResult {
    bool failed = false;
    std::optional<QByteArray> key;
};

LookupResult lookupKey(GCancellable* cancellable) {
    GError* error = nullptr;
    gchar* text =
        secret_password_lookup_sync(keySchema(), cancellable, &error, "purpose", "secure-store", nullptr);
    if (error) {
        noteKeyProblem(QString::fromUtf8(error->message));
        g_error_free(error);
        return {true, std::nullopt};
    }
    if (!text) return {};
    const QByteArray decoded =
        QByteArray::fromBase64(QByteArray(text), QByteArray::AbortOnBase64DecodingErrors);
    secret_password_free(text);
    if (size_t(decoded.size()) != keyBytes) {
        // Someone else's or a damaged entry: do not replace it, store unprotected instead.
        noteKeyProblem(QStringLiteral("the stored key has the wrong form"));
        return {true, std::nullopt};
    }
    return {false, decoded};
}

// Whether this process has a session bus, found out once. Without a bus address GLib looks for a
// bus by starting dbus-launch, which is slow and would be started again for every key fetch. A
// search cut short by the deadline is not an answer and is made again.
bool sessionBus(GCancellable* cancellable) {
    static std::mutex mutex;
    static std::optional<bool> known; // guarded by mutex
    const std::lock_guard lock(mutex);
    if (known) return *known;
    GError* error = nullptr;
    // Kept for the process: libsecret asks GLib for the same bus and gets this connection.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &error);
    if (bus) {
        // A bus that goes away must not end the player with it.
        g_dbus_connection_set_exit_on_close(bus, FALSE);
        known = true;
        return true;
    }
    const bool cutShort = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    noteKeyProblem(QStringLiteral("no session bus: ") + QString::fromUtf8(error ? error->message : ""));
    if (error) g_error_free(error);
    if (!cutShort) known = false;
    return false;
}

std::optional<QByteArray> fetchKey(std::chrono::milliseconds limit) {
    const Deadline deadline(limit);
    if (!sessionBus(deadline.cancellable())) return std::nullopt;
    LookupResult found = lookupKey(deadline.cancellable());
    if (found.failed) return std::nullopt;
    if (found.key) return found.key;
    QByteArray fresh(qsizetype(keyBytes), Qt::Uninitialized);
    randombytes_buf(fresh.data(), keyBytes);
    const QByteArray text = fresh.toBase64();
    sodium_memzero(fresh.data(), keyBytes);
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(
        keySchema(), SECRET_COLLECTION_DEFAULT, "Velmor yerel veri anahtarı", text.constData(),
        deadline.cancellable(), &error, "purpose", "secure-store", nullptr);
    if (!stored || error) {
        noteKeyProblem(QStringLiteral("cannot keep the key: ") + QString::fromUtf8(error ? error->message : ""));
        if (error) g_error_free(error);
        return std::nullopt;
    }
    // Read it back: if another process stored its key at the same moment, both use the one kept.
    return lookupKey(deadline.cancellable()).key;
}

} // namespace

KeySource secretServiceKey(std::chrono::milliseconds limit, std::chrono::milliseconds retryLimit) {
    auto failedBefore = std::make_shared<std::atomic<bool>>(false);
    return [limit, retryLimit, failedBefore]() -> std::optional<QByteArray> {
        if (!sodiumReady()) return std::nullopt;
        std::optional<QByteArray> key = fetchKey(*failedBefore ? std::min(limit, retryLimit) : limit);
        if (!key) *failedBefore = true;
        return key;
    };
}
#endif

DataProtection platformProtection() {
#ifdef _WIN32
    return DataProtection{&Dpapi::protect, &Dpapi::unprotect};
#else
    static const std::shared_ptr<SecretBox> box = std::make_shared<SecretBox>(secretServiceKey());
    return SecretBox::protection(box);
#endif
}

} // namespace velmor
