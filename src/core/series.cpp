#include "series.h"

#include "naming.h"
#include "recordvalues.h"

namespace velmor {

using namespace record;

Series::Series(qint64 seriesId, QString name, std::optional<QString> cover, std::optional<double> rating,
               std::optional<QString> plot, std::optional<QString> genre, std::optional<int> releaseYear,
               QString categoryId, std::optional<QDateTime> lastModified)
    : seriesId_(seriesId)
    , id_(QLatin1Char('s') + QString::number(seriesId))
    , name_(std::move(name))
    , cover_(httpOnly(std::move(cover)))
    , rating_(positive(rating))
    , plot_(nonEmpty(std::move(plot)))
    , genre_(nonEmpty(std::move(genre)))
    , releaseYear_(releaseYear)
    , categoryId_(std::move(categoryId))
    , lastModified_(std::move(lastModified)) {}

const Title& Series::title() const {
    return title_.get([this] { return Title::parse(name_); });
}
const QByteArray& Series::searchKey() const {
    return searchKey_.get([this] { return foldForSearch(displayName()); });
}

} // namespace velmor
