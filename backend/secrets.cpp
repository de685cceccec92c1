// SPDX-License-Identifier: GPL-3.0-or-later
#include "secrets.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <sodium.h>
#include <stdexcept>
#include <sys/stat.h>

namespace velmor::backend {

Secrets Secrets::load(const QString& dataDir) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    const QByteArray fromEnv = qgetenv("VELMOR_BACKEND_KEY");
    if (!fromEnv.isEmpty()) {
        const QByteArray key = QByteArray::fromBase64(fromEnv.trimmed());
        // Decoding skips characters outside the base64 alphabet, so the length is the real test:
        // 44 characters with padding give 32 bytes.
        if (key.size() != 32) throw std::runtime_error("VELMOR_BACKEND_KEY must be 32 bytes in base64");
        return Secrets(key);
    }
    QDir().mkpath(dataDir);
    ::chmod(QFile::encodeName(dataDir).constData(), 0700);
    const QString path = dataDir + QStringLiteral("/secret.key");
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
        const QByteArray key = QByteArray::fromBase64(file.readAll().trimmed());
        if (key.size() != 32) throw std::runtime_error(path.toStdString() + " does not hold a 32-byte key");
        return Secrets(key);
    }
    QByteArray key(32, '\0');
    randombytes_buf(key.data(), size_t(key.size()));
    // Created with 0600 from the start, never readable by others even for a moment.
    const mode_t old = ::umask(077);
    // NewOnly makes the open fail if the file has appeared since exists() was asked, so a key
    // written by another process is not overwritten. The umask belongs to the whole process, hence
    // it is put back at once.
    const bool opened = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    ::umask(old);
    if (!opened || file.write(key.toBase64() + '\n') < 0 || !file.flush())
        throw std::runtime_error("cannot create " + path.toStdString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return Secrets(key);
}

Secrets::Secrets(QByteArray masterKey)
    : master_(std::move(masterKey)) {
    // HMAC-SHA256 gives 32 bytes, the key length crypto_secretbox expects.
    sealKey_ = subkey("seal");
}

QByteArray Secrets::subkey(const QByteArray& purpose) const {
    return QMessageAuthenticationCode::hash("velmor-backend/" + purpose, master_, QCryptographicHash::Sha256);
}

QString Secrets::seal(const QString& plain) const {
    const QByteArray message = plain.toUtf8();
    // The layout is nonce (24), MAC (16), then as many bytes as the message: "abc" gives 43. The
    // random nonce makes equal texts seal to different values.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()),
                          nonce, reinterpret_cast<const unsigned char*>(sealKey_.constData()));
    return QStringLiteral("v1:") + QString::fromLatin1(out.toBase64());
}

QString Secrets::open(const QString& sealed) const {
    if (!sealed.startsWith(QStringLiteral("v1:"))) throw std::runtime_error("sealed value of unknown form");
    const QByteArray raw = QByteArray::fromBase64(sealed.mid(3).toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // A sealed empty string has exactly 40 bytes, the least accepted; anything shorter would make
    // the size below negative.
    if (raw.size() < overhead) throw std::runtime_error("sealed value too short");
    QByteArray plain(raw.size() - overhead, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(raw.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(raw.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(sealKey_.constData())) != 0)
        throw std::runtime_error("sealed value does not open with this key");
    return QString::fromUtf8(plain);
}

QByteArray Secrets::mac(const QByteArray& purpose, const QByteArray& data) const {
    return QMessageAuthenticationCode::hash(data, subkey(purpose), QCryptographicHash::Sha256);
}

QByteArray Secrets::randomToken(int bytes) {
    QByteArray raw(bytes, '\0');
    randombytes_buf(raw.data(), size_t(raw.size()));
    // 32 bytes become 43 characters, none of them a dot or a character that needs quoting in a
    // cookie.
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray Secrets::tokenHash(const QByteArray& token) {
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

bool Secrets::equalConstantTime(const QByteArray& a, const QByteArray& b) {
    // sodium_memcmp needs equal lengths, so a difference in length is answered early and is not
    // hidden by the timing.
    if (a.size() != b.size()) return false;
    return sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace velmor::backend
