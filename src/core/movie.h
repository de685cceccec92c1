#pragma once

#include "lazy.h"
#include "libraryitem.h"
#include "title.h"

#include <QDateTime>
#include <optional>

namespace velmor {

class Movie final : public LibraryItem {
public:
    // A poster that does not begin with "http" is dropped, a rating of 0 or less too.
    Movie(qint64 streamId, QString name, std::optional<QString> poster, std::optional<double> rating,
          QString categoryId, QString containerExtension = QStringLiteral("mp4"),
          std::optional<QDateTime> addedAt = std::nullopt);

    qint64 streamId() const { return streamId_; }
    const QString& name() const { return name_; }
    const std::optional<QString>& poster() const { return poster_; }
    std::optional<double> rating() const { return rating_; }
    const QString& categoryId() const override { return categoryId_; }
    const QString& containerExtension() const { return containerExtension_; }
    const std::optional<QDateTime>& addedAt() const { return addedAt_; }

    const QString& id() const override { return id_; }
    qint64 number() const override { return 0; }
    const Title& title() const;
    const QString& displayName() const override { return title().name; }
    const QByteArray& searchKey() const override;
    const std::optional<QString>& quality() const { return title().quality; }
    std::optional<int> year() const { return title().year; }

private:
    qint64 streamId_;
    QString id_;
    QString name_;
    std::optional<QString> poster_;
    std::optional<double> rating_;
    QString categoryId_;
    QString containerExtension_;
    std::optional<QDateTime> addedAt_;
    Lazy<Title> title_;
    Lazy<QByteArray> searchKey_;
};

} // namespace velmor
