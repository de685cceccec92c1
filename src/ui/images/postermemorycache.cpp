// SPDX-License-Identifier: GPL-3.0-or-later
#include "postermemorycache.h"

#include <QMutexLocker>

namespace velmor::ui {

PosterMemoryCache::PosterMemoryCache(qint64 maxBytes)
    : maxBytes_(maxBytes) {}

std::optional<QImage> PosterMemoryCache::find(const QString& key) {
    QMutexLocker locker(&lock_);
    const auto it = index_.constFind(key);
    if (it == index_.cend()) return std::nullopt;
    // Splicing moves the node without copying it, so the iterator kept in index_ stays valid and
    // the hit is now at the front.
    order_.splice(order_.begin(), order_, it.value());
    return order_.front().image;
}

bool PosterMemoryCache::contains(const QString& key) const {
    QMutexLocker locker(&lock_);
    return index_.contains(key);
}

void PosterMemoryCache::insert(const QString& key, const QImage& image) {
    const qint64 size = image.sizeInBytes();
    QMutexLocker locker(&lock_);
    // The old entry goes before the new image is judged, so inserting a null or oversized one
    // still removes what the key held.
    if (const auto it = index_.find(key); it != index_.end()) {
        bytes_ -= it.value()->bytes;
        order_.erase(it.value());
        index_.erase(it);
    }
    if (image.isNull() || size > maxBytes_) return;
    order_.push_front(Entry{key, image, size});
    index_.insert(key, order_.begin());
    bytes_ += size;
    // The new entry fits alone and sits in front, so trimming cannot reach it: with a bound of
    // 100, adding 40 to 30 and an older 60 drops the 60.
    trimLocked();
}

void PosterMemoryCache::clear() {
    QMutexLocker locker(&lock_);
    order_.clear();
    index_.clear();
    bytes_ = 0;
}

qint64 PosterMemoryCache::bytes() const {
    QMutexLocker locker(&lock_);
    return bytes_;
}

int PosterMemoryCache::count() const {
    QMutexLocker locker(&lock_);
    return int(index_.size());
}

// The caller must already hold lock_.
void PosterMemoryCache::trimLocked() {
    while (bytes_ > maxBytes_ && !order_.empty()) {
        bytes_ -= order_.back().bytes;
        // The key lives in the list node, so the index entry goes first.
        index_.remove(order_.back().key);
        order_.pop_back();
    }
}

} // namespace velmor::ui
