#include "channel.h"

#include "naming.h"
#include "recordvalues.h"

namespace velmor {

using namespace record;

Channel::Channel(QString id, qint64 number, QString name, std::optional<QString> logo, QString categoryId,
                 QString url, std::optional<qint64> streamId, std::optional<QDateTime> addedAt)
    : id_(std::move(id))
    , number_(number)
    , name_(std::move(name))
    , logo_(httpOnly(std::move(logo)))
    , categoryId_(std::move(categoryId))
    , url_(std::move(url))
    , streamId_(streamId)
    , addedAt_(std::move(addedAt)) {}

const Channel::Derived& Channel::derived() const {
    return derived_.get([this] {
        Derived d{parseName(name_), {}};
        d.searchKey = foldForSearch(d.parsed.name);
        return d;
    });
}

const ParsedName& Channel::parsed() const {
    return derived().parsed;
}
const QByteArray& Channel::searchKey() const {
    return derived().searchKey;
}
QString Channel::initials() const {
    return initialsOf(displayName());
}

} // namespace velmor
