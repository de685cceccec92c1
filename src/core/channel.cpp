#include "channel.h"

#include "naming.h"

namespace velmor {

Channel::Channel(QString id, qint64 number, QString name, std::optional<QString> logo, QString categoryId, QString url,
                 std::optional<qint64> streamId, std::optional<QDateTime> addedAt)
    : Channel(std::move(id), number, std::move(name), logo ? logo->toUtf8() : QByteArray(), std::move(categoryId),
              url.toUtf8(), streamId, std::move(addedAt))
{
}

Channel::Channel(QString id, qint64 number, QString name, QByteArray logoUtf8, QString categoryId, QByteArray urlUtf8,
                 std::optional<qint64> streamId, std::optional<QDateTime> addedAt)
    : id_(std::move(id))
    , number_(number)
    , name_(std::move(name))
    , logo_(logoUtf8.startsWith("http") ? std::move(logoUtf8) : QByteArray())
    , categoryId_(std::move(categoryId))
    , url_(std::move(urlUtf8))
    , streamId_(streamId.value_or(kNone))
    , addedAtMs_(addedAt ? addedAt->toMSecsSinceEpoch() : kNone)
{
}

std::optional<QString> Channel::logo() const
{
    if (logo_.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(logo_);
}

std::optional<qint64> Channel::streamId() const
{
    if (streamId_ == kNone)
        return std::nullopt;
    return streamId_;
}

std::optional<QDateTime> Channel::addedAt() const
{
    if (addedAtMs_ == kNone)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(addedAtMs_, Qt::UTC);
}

const Channel::Derived& Channel::derived() const
{
    return derived_.get([this] {
        Derived d{parseName(name_), {}};
        d.searchKey = foldForSearch(d.parsed.name);
        return d;
    });
}

const ParsedName& Channel::parsed() const { return derived().parsed; }
const QByteArray& Channel::searchKey() const { return derived().searchKey; }
QString Channel::initials() const { return initialsOf(displayName()); }

} // namespace velmor
