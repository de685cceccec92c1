// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <algorithm>
#include <bit>
#include <vector>

namespace velmor {

// The hash of an id's text. Records whose id is a letter and a number hash it without writing it out
// (hashNumberedId): both must agree, so both go through this one function.
inline quint64 hashId(QStringView id) {
    quint64 h = 0xcbf29ce484222325ULL; // FNV-1a over the UTF-16 units
    for (const QChar c : id) {
        h ^= c.unicode();
        h *= 0x100000001b3ULL;
    }
    // FNV leaves the high bits weak, and the index buckets by them
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb93e185a64cdULL;
    h ^= h >> 33;
    return h;
}

// hashId of the letter followed by the number in decimal, as QString::number writes it.
inline quint64 hashNumberedId(char letter, qint64 number) {
    char16_t buf[21]; // letter, sign, 19 digits
    char16_t* end = buf + sizeof buf / sizeof buf[0];
    char16_t* p = end;
    quint64 v = number < 0 ? 0 - quint64(number) : quint64(number);
    do {
        *--p = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    if (number < 0) *--p = u'-';
    *--p = char16_t(letter);
    return hashId(QStringView(p, end - p));
}

// Positions of a list by the hash of their id, holding no id text: 8 bytes an entry and one word per
// few entries. A hash says where to look; the caller's test of the record's own id decides, so
// different ids with one hash stay apart.
class IdIndex {
public:
    IdIndex() = default;

    // hashOf(i) is the hash of the id at position i, for i in [0, count).
    template <class HashOf> IdIndex(qsizetype count, HashOf&& hashOf) {
        entries_.reserve(size_t(count));
        for (qsizetype i = 0; i < count; ++i)
            entries_.push_back({quint32(hashOf(i) >> 32), quint32(i)});
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.hash != b.hash ? a.hash < b.hash : a.at < b.at;
        });
        // About four entries a bucket, by the top bits of the hash.
        bits_ = count >= 8 ? std::min(int(std::bit_width(quint64(count) / 4)), 30) : 0;
        starts_.assign((size_t(1) << bits_) + 1, quint32(entries_.size()));
        size_t e = 0;
        for (size_t b = 0; b + 1 < starts_.size(); ++b) {
            while (e < entries_.size() && bucketOf(entries_[e].hash) < b)
                ++e;
            starts_[b] = quint32(e);
        }
    }

    // The last position with this hash for which isId(position) holds, or -1.
    template <class IsId> qsizetype find(quint64 hash, IsId&& isId) const {
        if (entries_.empty()) return -1;
        const quint32 h = quint32(hash >> 32);
        const size_t b = bucketOf(h);
        qsizetype found = -1;
        for (quint32 e = starts_[b]; e < starts_[b + 1] && entries_[e].hash <= h; ++e)
            if (entries_[e].hash == h && isId(qsizetype(entries_[e].at))) found = qsizetype(entries_[e].at);
        return found;
    }

    size_t bytes() const {
        return entries_.capacity() * sizeof(Entry) + starts_.capacity() * sizeof(quint32);
    }

private:
    struct Entry {
        quint32 hash; // the high half of the id's hash
        quint32 at;
    };
    size_t bucketOf(quint32 h) const { return bits_ ? size_t(h >> (32 - bits_)) : 0; }
    std::vector<Entry> entries_;
    std::vector<quint32> starts_; // first entry of each bucket, then the end
    int bits_ = 0;
};

} // namespace velmor
