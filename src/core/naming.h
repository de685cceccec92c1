#pragma once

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
// Placeholder letters for a missing logo.
QString initialsOf(const QString& displayName);

namespace detail {
// Tier of one key against a folded query (0..4), or -1 when it does not match.
struct SearchQuery {
    QByteArray q;
    std::vector<QByteArray> words;
    bool hasNumber = false;
    qint64 number = 0;
    explicit SearchQuery(const QString& query);
    int tier(const QByteArray& key, qint64 itemNumber) const;
};
} // namespace detail

// Ranked search over one kind of item (Channel, Movie, Series); at most 300 results.
template <class T>
QList<std::shared_ptr<const T>> rankSearch(const QList<std::shared_ptr<const T>>& items, const QString& query,
                                           const QSet<QString>& favoriteIds) {
    QList<std::shared_ptr<const T>> out;
    const detail::SearchQuery sq(query);
    if (sq.q.isEmpty()) return out;
    struct Hit {
        int score;
        qsizetype length;
        qint64 number;
        qsizetype index;
    };
    std::vector<Hit> hits;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const T& item = *items[i];
        int t = sq.tier(item.searchKey(), item.number());
        if (t < 0) continue;
        if (!favoriteIds.isEmpty() && favoriteIds.contains(item.id())) --t;
        hits.push_back({t, item.displayName().size(), item.number(), i});
    }
    const auto less = [](const Hit& a, const Hit& b) {
        if (a.score != b.score) return a.score < b.score;
        if (a.length != b.length) return a.length < b.length;
        return a.number < b.number;
    };
    const size_t keep = std::min<size_t>(hits.size(), 300);
    std::partial_sort(hits.begin(), hits.begin() + keep, hits.end(), less);
    out.reserve(qsizetype(keep));
    for (size_t i = 0; i < keep; ++i)
        out.push_back(items[hits[i].index]);
    return out;
}

} // namespace velmor
