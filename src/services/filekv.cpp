// SPDX-License-Identifier: GPL-3.0-or-later
#include "filekv.h"

#include "datadir.h"

namespace velmor {

namespace {
// A function-local static, made at the first call, gives shared() and setShared() the same pointer
// to work on.
std::shared_ptr<FileKV>& sharedSlot() {
    static std::shared_ptr<FileKV> kv;
    return kv;
}
} // namespace

FileKV::FileKV(std::shared_ptr<FileSecureStore> store)
    : store_(std::move(store)) {}

std::shared_ptr<FileKV> FileKV::shared() {
    auto& kv = sharedSlot();
    // An occupied slot is left alone, so a store placed by setShared() before first use stays; a
    // null one is replaced here.
    if (!kv) {
#ifdef _WIN32
        kv = std::make_shared<FileKV>(dataDirOverride()
                                          ? std::make_shared<FileSecureStore>(dataDir(), platformProtection())
                                          : FileSecureStore::windows());
#else
        kv = std::make_shared<FileKV>(std::make_shared<FileSecureStore>(dataDir(), platformProtection()));
#endif
    }
    return kv;
}

void FileKV::setShared(std::shared_ptr<FileKV> kv) {
    sharedSlot() = std::move(kv);
}

} // namespace velmor
