// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "idindex.h"

#include "parsedname.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

namespace velmor {

ParsedName parseName(const QString& raw, bool stripQuality = true);
QString smartCase(const QString& text);
QString upperTr(const QString& text);
QString lowerTr(const QString& text);
// Folded key: only a-z, 0-9 and single spaces, so it is returned as ASCII bytes.
QByteArray foldForSearch(QStringView text);
bool looksAdult(QStringView text);
bool isSeparatorName(QStringView text);
// One shared copy of a short text that recurs across records (prefixes, quality tags).
QString internTags(QStringView text);
// The same for prefix + U+001F + quality, without building the joined text first.
QString internTags(QStringView prefix, QStringView quality);
// Placeholder letters for a missing logo.
QString initialsOf(const QString& displayName);

namespace detail {
// A folded query, and the tier (0..4) of one key against it, or -1 when it does not match.
struct SearchQuery {
    QByteArray q;
    std::vector<QByteArray> words;
    bool hasNumber = false;
    qint64 number = 0;
    explicit SearchQuery(const QString& query);
    int tier(const char* key, qsizetype keyLength, qint64 itemNumber) const;
    int tier(const QByteArray& key, qint64 itemNumber) const {
        return tier(key.constData(), key.size(), itemNumber);
    }
};

inline quint32 rankOf(int tier, qsizetype displayLength) {
    return (quint32(tier + 1) << 28) | quint32(std::min<qsizetype>(displayLength, 0x0FFFFFFF));
}

// A 64-bit sketch of a set of ids (length and last character): an id whose bit is clear is
// certainly not in the set, which spares hashing most items.
quint64 idSketchBit(const QString& id);
quint64 idSketch(const QSet<QString>& ids);

struct SearchHit {
    qint64 number;
    quint32 rank; // score in the top bits, display-name length below
    qint32 index;
};
// Orders the hits and keeps the first `limit` of them.
void selectBest(std::vector<SearchHit>& hits, size_t limit);

// Collects hits, dropping early those whose score can no longer reach the first `limit`.
class HitCollector {
public:
    explicit HitCollector(size_t limit)
        : limit_(limit) {}
    void add(int score, qsizetype displayLength, qint64 number, qsizetype index) {
        const unsigned s = unsigned(score + 1);
        if (s > cut_) return;
        hits_.push_back({number, rankOf(score, displayLength), qint32(index)});
        if (++perScore_[s] && s < cut_) {
            size_t seen = 0;
            for (unsigned c = 0; c < cut_; ++c) {
                seen += perScore_[c];
                if (seen >= limit_) {
                    cut_ = c;
                    break;
                }
            }
        }
    }
    std::vector<SearchHit>& finish() {
        selectBest(hits_, limit_);
        return hits_;
    }

private:
    size_t limit_;
    unsigned cut_ = 7;
    size_t perScore_[8] = {};
    std::vector<SearchHit> hits_;
};

// A 32-bit sketch of the characters of a folded text: a-z one bit each, digits sharing six bits.
// A key that lacks a bit of the query cannot match it by name.
inline quint32 keyChars(const char* s, qsizetype n) {
    quint32 m = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = s[i];
        if (c >= 'a' && c <= 'z')
            m |= quint32(1) << (c - 'a');
        else if (c >= '0' && c <= '9')
            m |= quint32(1) << (26 + (c - '0') % 6);
    }
    return m;
}

// Which of a-z, 0-9 and the space occur in a folded text, one bit each.
inline quint64 charMask(const char* s, qsizetype n) {
    quint64 m = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = s[i];
        m |= quint64(1) << (c >= 'a' && c <= 'z' ? c - 'a' : c >= '0' && c <= '9' ? 26 + (c - '0') : 36);
    }
    return m;
}
} // namespace detail

// Ranked search over one kind of item (Channel, Movie, Series); at most 300 results.
template <class T>
QList<std::shared_ptr<const T>> rankSearch(const QList<std::shared_ptr<const T>>& items, const QString& query,
                                           const QSet<QString>& favoriteIds) {
    QList<std::shared_ptr<const T>> out;
    const detail::SearchQuery sq(query);
    if (sq.q.isEmpty()) return out;
    const quint64 sketch = detail::idSketch(favoriteIds);
    [[maybe_unused]] const quint32 need = detail::keyChars(sq.q.constData(), sq.q.size());
    detail::HitCollector collect(300);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const T& item = *items[i];
        // Records that know their key's characters are passed over without reading the key.
        if constexpr (requires { item.searchChars(); }) {
            if ((item.searchChars() & need) != need && !(sq.hasNumber && sq.number == item.number()))
                continue;
        }
        int t = sq.tier(item.searchKey(), item.number());
        if (t < 0) continue;
        if ((sketch & detail::idSketchBit(item.id())) && favoriteIds.contains(item.id())) --t;
        collect.add(t, item.displayName().size(), item.number(), i);
    }
    const std::vector<detail::SearchHit>& hits = collect.finish();
    out.reserve(qsizetype(hits.size()));
    for (const detail::SearchHit& h : hits)
        out.push_back(items[h.index]);
    return out;
}

// The same ranking over a fixed list, with the keys laid out side by side: a scan touches one
// contiguous block instead of every record. Build it once per list that is searched repeatedly.
template <class T> class SearchIndex {
public:
    SearchIndex() = default;
    explicit SearchIndex(QList<std::shared_ptr<const T>> items)
        : items_(std::move(items)) {
        entries_.reserve(size_t(items_.size()));
        qsizetype total = 0;
        for (const auto& item : items_)
            total += item->searchKey().size();
        keys_.reserve(total);
        for (const auto& item : items_) {
            const QByteArray& key = item->searchKey();
            entries_.push_back({item->number(), detail::charMask(key.constData(), key.size()),
                                quint32(keys_.size()), quint32(key.size()),
                                quint32(std::min<qsizetype>(item->displayName().size(), 0x0FFFFFFF)),
                                quint32(idHashOf(*item) >> 32)});
            keys_.append(key);
        }
    }

    const QList<std::shared_ptr<const T>>& items() const { return items_; }

    QList<std::shared_ptr<const T>> rank(const QString& query, const QSet<QString>& favoriteIds) const {
        return rank(query, favoriteIds, [](qsizetype) { return true; });
    }

    // The same over the items whose position `keep` accepts: the ranking of the kept items alone.
    template <class Keep>
    QList<std::shared_ptr<const T>> rank(const QString& query, const QSet<QString>& favoriteIds,
                                         Keep&& keep) const {
        QList<std::shared_ptr<const T>> out;
        const detail::SearchQuery sq(query);
        if (sq.q.isEmpty()) return out;
        std::vector<quint32> favoriteHashes;
        for (const QString& id : favoriteIds)
            favoriteHashes.push_back(quint32(hashId(id) >> 32));
        // every character of the query words must occur in a key that matches by name
        const quint64 need = detail::charMask(sq.q.constData(), sq.q.size()) & ~(quint64(1) << 36);
        detail::HitCollector collect(300);
        const char* keys = keys_.constData();
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if ((e.chars & need) != need && !(sq.hasNumber && sq.number == e.number)) continue;
            if (!keep(qsizetype(i))) continue;
            int t = sq.tier(keys + e.keyAt, qsizetype(e.keyLength), e.number);
            if (t < 0) continue;
            if (std::find(favoriteHashes.begin(), favoriteHashes.end(), e.idHash) != favoriteHashes.end() &&
                favoriteIds.contains(items_[qsizetype(i)]->id()))
                --t;
            collect.add(t, e.displayLength, e.number, qsizetype(i));
        }
        const std::vector<detail::SearchHit>& hits = collect.finish();
        out.reserve(qsizetype(hits.size()));
        for (const detail::SearchHit& h : hits)
            out.push_back(items_[h.index]);
        return out;
    }

private:
    // Records that can hash their id without writing it out do so.
    static quint64 idHashOf(const T& item) {
        if constexpr (requires { item.idHash(); })
            return item.idHash();
        else
            return hashId(item.id());
    }
    struct Entry {
        qint64 number;
        quint64 chars;
        quint32 keyAt, keyLength, displayLength, idHash;
    };
    QList<std::shared_ptr<const T>> items_;
    std::vector<Entry> entries_;
    QByteArray keys_;
};

} // namespace velmor
