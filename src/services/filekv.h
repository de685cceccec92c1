// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesecurestore.h"

#include <memory>

namespace velmor {

// The string store behind SecureStore; forwards to its FileSecureStore.
class FileKV {
public:
    explicit FileKV(std::shared_ptr<FileSecureStore> store);

    QCoro::Task<std::optional<QString>> read(QString key) { return store_->read(std::move(key)); }
    QCoro::Task<void> write(QString key, QString value) {
        return store_->write(std::move(key), std::move(value));
    }
    FileSecureStore& store() const { return *store_; }

    // The process-wide store, created at first use: the run's data folder (dataDir()) with this
    // platform's protection. Event-loop thread only.
    static std::shared_ptr<FileKV> shared();
    // Puts a store of one's choosing in its place (tests, a second profile); before or after first use.
    static void setShared(std::shared_ptr<FileKV> kv);

private:
    std::shared_ptr<FileSecureStore> store_;
};

} // namespace velmor
