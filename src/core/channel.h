#pragma once

#include "lazy.h"
#include "libraryitem.h"
#include "parsedname.h"

#include <QDateTime>
#include <limits>
#include <optional>

namespace velmor {

class Channel final : public LibraryItem {
public:
    // A logo that does not begin with "http" is dropped here.
    Channel(QString id, qint64 number, QString name, std::optional<QString> logo, QString categoryId, QString url,
            std::optional<qint64> streamId = std::nullopt, std::optional<QDateTime> addedAt = std::nullopt);
    // Addresses as UTF-8 bytes, the way parsers read them; an empty logo is absent.
    Channel(QString id, qint64 number, QString name, QByteArray logoUtf8, QString categoryId, QByteArray urlUtf8,
            std::optional<qint64> streamId = std::nullopt, std::optional<QDateTime> addedAt = std::nullopt);

    const QString& id() const override { return id_; }
    qint64 number() const override { return number_; }
    const QString& name() const { return name_; }
    std::optional<QString> logo() const;
    const QString& categoryId() const override { return categoryId_; }
    QString url() const { return QString::fromUtf8(url_); }
    std::optional<qint64> streamId() const;
    std::optional<QDateTime> addedAt() const;

    const ParsedName& parsed() const;
    const QString& displayName() const override { return parsed().name; }
    const std::optional<QString>& prefix() const { return parsed().prefix; }
    const std::optional<QString>& quality() const { return parsed().quality; }
    const QByteArray& searchKey() const override;
    QString initials() const;

private:
    static constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    // Addresses are ASCII in practice: UTF-8 keeps them at half the size of UTF-16.
    QString id_;
    qint64 number_;
    QString name_;
    QByteArray logo_;
    QString categoryId_;
    QByteArray url_;
    qint64 streamId_ = kNone;
    qint64 addedAtMs_ = kNone;
    struct Derived {
        ParsedName parsed;
        QByteArray searchKey;
    };
    const Derived& derived() const;
    Lazy<Derived> derived_;
};

} // namespace velmor
