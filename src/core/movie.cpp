#include "movie.h"

#include "naming.h"
#include "recordvalues.h"

namespace velmor {

using namespace record;

Movie::Movie(qint64 streamId, QString name, std::optional<QString> poster, std::optional<double> rating,
             QString categoryId, QString containerExtension, std::optional<QDateTime> addedAt)
    : streamId_(streamId)
    , id_(QLatin1Char('m') + QString::number(streamId))
    , name_(std::move(name))
    , poster_(httpOnly(std::move(poster)))
    , rating_(positive(rating))
    , categoryId_(std::move(categoryId))
    , containerExtension_(std::move(containerExtension))
    , addedAt_(std::move(addedAt)) {}

const Title& Movie::title() const {
    return title_.get([this] { return Title::parse(name_); });
}
const QByteArray& Movie::searchKey() const {
    return searchKey_.get([this] { return foldForSearch(displayName()); });
}

} // namespace velmor
