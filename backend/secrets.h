// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace velmor::backend {

// The service's master key and what is derived from it: sealing of stored secrets
// (playlist passwords, device keys) and the MACs of the web page's CSRF tokens and grants.
// The key comes from VELMOR_BACKEND_KEY (base64, 32 bytes) or from the file "secret.key" in
// the data folder, created 0600 on first start.
class Secrets {
public:
    // Throws std::runtime_error when the key cannot be read or created.
    static Secrets load(const QString& dataDir);
    explicit Secrets(QByteArray masterKey);

    // "v1:" + base64(nonce | XSalsa20-Poly1305 box). Throws on a damaged or foreign value.
    QString seal(const QString& plain) const;
    QString open(const QString& sealed) const;

    QByteArray mac(const QByteArray& purpose, const QByteArray& data) const;

    static QByteArray randomToken(int bytes = 32);        // base64url, no padding
    static QByteArray tokenHash(const QByteArray& token); // hex SHA-256
    static bool equalConstantTime(const QByteArray& a, const QByteArray& b);

private:
    QByteArray subkey(const QByteArray& purpose) const;
    QByteArray master_;
    QByteArray sealKey_;
};

} // namespace velmor::backend
