// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataprotection.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace velmor {

// A small text-to-text store in one JSON file ("secure.json" in its folder), every value protected.
// Operations run one at a time in the order they were issued; the file is read once, at the first
// operation, and rewritten whole (through "secure.json.tmp" and a rename) on every write.
class FileSecureStore {
public:
    FileSecureStore(QString directory, DataProtection protection);
#ifdef _WIN32
    // %LOCALAPPDATA%\Velmor with DPAPI.
    static std::shared_ptr<FileSecureStore> windows();
#endif

    // Throws StorageError when the value is sealed and no key can be had right now; a sealed value
    // that does not open under the key at hand reads as absent.
    QCoro::Task<std::optional<QString>> read(QString key);
    // Completes when the file has been replaced; the in-memory value is set even when that fails.
    // Throws StorageError, changing nothing, when a sealed value would be replaced without a key.
    QCoro::Task<void> write(QString key, QString value);

    // Whether the file found at the first operation did not read as a store of ours; it was moved to
    // "secure.json.damaged" and the store started empty.
    bool foundDamaged() const;

    const QString& directory() const;
    QString file() const;

    // The stored forms: "d:" + Base64 of the protected bytes, or "p:" + Base64 of the plain bytes.
    // decode throws StorageError like read.
    QString encode(const QString& text) const;
    std::optional<QString> decode(const QString& stored) const;

    struct Impl;

private:
    std::shared_ptr<Impl> d_;
};

} // namespace velmor
