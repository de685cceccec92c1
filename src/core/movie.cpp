// SPDX-License-Identifier: GPL-3.0-or-later
#include "movie.h"

#include "naming.h"
#include "recordvalues.h"

namespace velmor {

using namespace record;

Movie::Movie(qint64 streamId, QString name, std::optional<QString> poster, std::optional<double> rating,
             QString categoryId, QString containerExtension, std::optional<QDateTime> addedAt)
    : streamId_(streamId)
    , addedAtMs_(addedAt ? addedAt->toMSecsSinceEpoch() : kNone)
    , rating_(positive(rating).value_or(0))
    , name_(std::move(name))
    , categoryId_(std::move(categoryId))
    , containerExtension_(internTags(containerExtension))
    , poster_(exactUtf8(httpOnly(std::move(poster)))) {}

std::optional<QString> Movie::poster() const {
    return textOf(poster_);
}
std::optional<double> Movie::rating() const {
    return rating_ > 0 ? std::optional<double>(rating_) : std::nullopt;
}
std::optional<QDateTime> Movie::addedAt() const {
    return timeOf(addedAtMs_, kNone);
}

// Returns a reference into the lazy value, so it stays valid as long as the movie does.
const QString& Movie::id() const {
    return id_.get([this] { return QLatin1Char(kIdLetter) + QString::number(streamId_); });
}

const Movie::Derived& Movie::derived() const {
    return *derived_.get([this] {
        Title t = Title::parse(name_);
        // The key is folded from the parsed name, not the raw one, and before t is moved from on
        // the next line.
        QByteArray key = foldForSearch(t.name);
        return std::make_unique<const Derived>(Derived{std::move(t), std::move(key)});
    });
}

} // namespace velmor
