// SPDX-License-Identifier: GPL-3.0-or-later
#include "series.h"

#include "naming.h"
#include "recordvalues.h"

#include <algorithm>

namespace velmor {

using namespace record;

// Brings the values of a series into compact form once, at construction, and turns them back into
// optionals when they are read. Absent numbers become sentinels, while cover and plot are packed
// into one buffer divided at plotAt_. The id text, the parsed title and the search key are left to
// their lazy holders, which build them from the stored number and name.
Series::Series(qint64 seriesId, QString name, std::optional<QString> cover, std::optional<double> rating,
               std::optional<QString> plot, std::optional<QString> genre, std::optional<int> releaseYear,
               QString categoryId, std::optional<QDateTime> lastModified)
    : seriesId_(seriesId)
    , lastModifiedMs_(lastModified ? lastModified->toMSecsSinceEpoch() : kNone)
    , rating_(positive(rating).value_or(0))
    , releaseYear_(releaseYear.value_or(kNoYear))
    , name_(std::move(name))
    , categoryId_(std::move(categoryId)) {
    if (const auto g = nonEmpty(std::move(genre))) genre_ = internTags(*g);
    const QByteArray c = exactUtf8(httpOnly(std::move(cover)));
    const QByteArray p = exactUtf8(nonEmpty(std::move(plot)));
    // A cover of 30 bytes and a plot of 100 give plotAt_ 30 and a buffer of 130. No cover leaves
    // plotAt_ at 0, and no plot leaves it equal to the buffer's size, which is how the getters
    // tell.
    plotAt_ = qint32(c.size());
    texts_ = QByteArray(c.size() + p.size(), Qt::Uninitialized);
    std::copy(c.cbegin(), c.cend(), texts_.begin());
    std::copy(p.cbegin(), p.cend(), texts_.begin() + c.size());
}

std::optional<QString> Series::cover() const {
    if (plotAt_ == 0) return std::nullopt;
    return QString::fromUtf8(texts_.constData(), plotAt_);
}
std::optional<QString> Series::plot() const {
    if (plotAt_ == texts_.size()) return std::nullopt;
    return QString::fromUtf8(texts_.constData() + plotAt_, texts_.size() - plotAt_);
}
std::optional<QString> Series::genre() const {
    if (genre_.isNull()) return std::nullopt;
    return genre_;
}
std::optional<double> Series::rating() const {
    return rating_ > 0 ? std::optional<double>(rating_) : std::nullopt;
}
std::optional<int> Series::releaseYear() const {
    return releaseYear_ == kNoYear ? std::nullopt : std::optional<int>(releaseYear_);
}
std::optional<QDateTime> Series::lastModified() const {
    return timeOf(lastModifiedMs_, kNone);
}

const QString& Series::id() const {
    return id_.get([this] { return QLatin1Char(kIdLetter) + QString::number(seriesId_); });
}

const Series::Derived& Series::derived() const {
    return *derived_.get([this] {
        Title t = Title::parse(name_);
        // The key is folded from the cleaned name, without year or quality, and must be made
        // before t is moved away.
        QByteArray key = foldForSearch(t.name);
        return std::make_unique<const Derived>(Derived{std::move(t), std::move(key)});
    });
}

} // namespace velmor
