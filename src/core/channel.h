#pragma once

#include "lazy.h"
#include "libraryitem.h"
#include "parsedname.h"

#include <QDateTime>
#include <optional>

namespace velmor {

class Channel final : public LibraryItem {
public:
    // A logo that does not begin with "http" is dropped here.
    Channel(QString id, qint64 number, QString name, std::optional<QString> logo, QString categoryId,
            QString url, std::optional<qint64> streamId = std::nullopt,
            std::optional<QDateTime> addedAt = std::nullopt);

    QString id() const override { return id_; }
    qint64 number() const override { return number_; }
    const QString& name() const { return name_; }
    const std::optional<QString>& logo() const { return logo_; }
    QString categoryId() const override { return categoryId_; }
    const QString& url() const { return url_; }
    std::optional<qint64> streamId() const { return streamId_; }
    const std::optional<QDateTime>& addedAt() const { return addedAt_; }

    const ParsedName& parsed() const;
    const QString& displayName() const override { return parsed().name; }
    const std::optional<QString>& prefix() const { return parsed().prefix; }
    const std::optional<QString>& quality() const { return parsed().quality; }
    const QByteArray& searchKey() const override;
    QString initials() const;

private:
    QString id_;
    qint64 number_;
    QString name_;
    std::optional<QString> logo_;
    QString categoryId_;
    QString url_;
    std::optional<qint64> streamId_;
    std::optional<QDateTime> addedAt_;
    struct Derived {
        ParsedName parsed;
        QByteArray searchKey;
    };
    const Derived& derived() const;
    Lazy<Derived> derived_;
};

} // namespace velmor
