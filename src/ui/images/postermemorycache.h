// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>
#include <list>
#include <optional>

namespace velmor::ui {

// Decoded posters kept for reuse, bounded by the bytes of their pixels: the least recently used
// goes first. A picture larger than the whole bound is not kept. Any thread may call it.
class PosterMemoryCache {
public:
    explicit PosterMemoryCache(qint64 maxBytes);

    std::optional<QImage> find(const QString& key);
    // Without counting as a use.
    bool contains(const QString& key) const;
    void insert(const QString& key, const QImage& image);
    void clear();

    qint64 bytes() const;
    int count() const;
    qint64 maxBytes() const { return maxBytes_; }

private:
    struct Entry {
        QString key;
        QImage image;
        qint64 bytes;
    };
    void trimLocked();

    const qint64 maxBytes_;
    mutable QMutex lock_;
    std::list<Entry> order_; // most recently used first
    QHash<QString, std::list<Entry>::iterator> index_;
    qint64 bytes_ = 0;
};

} // namespace velmor::ui
