#pragma once

#include "lazy.h"
#include "libraryitem.h"
#include "title.h"

#include <QDateTime>
#include <optional>

namespace velmor {

class Series final : public LibraryItem {
public:
    // A cover that does not begin with "http" is dropped, a rating of 0 or less, an empty plot or genre too.
    Series(qint64 seriesId, QString name, std::optional<QString> cover, std::optional<double> rating,
           std::optional<QString> plot, std::optional<QString> genre, std::optional<int> releaseYear,
           QString categoryId, std::optional<QDateTime> lastModified = std::nullopt);

    qint64 seriesId() const { return seriesId_; }
    const QString& name() const { return name_; }
    const std::optional<QString>& cover() const { return cover_; }
    std::optional<double> rating() const { return rating_; }
    const std::optional<QString>& plot() const { return plot_; }
    const std::optional<QString>& genre() const { return genre_; }
    std::optional<int> releaseYear() const { return releaseYear_; }
    const QString& categoryId() const override { return categoryId_; }
    const std::optional<QDateTime>& lastModified() const { return lastModified_; }

    const QString& id() const override { return id_; }
    qint64 number() const override { return 0; }
    const Title& title() const;
    const QString& displayName() const override { return title().name; }
    const QByteArray& searchKey() const override;
    const std::optional<QString>& quality() const { return title().quality; }
    // The title's year, else the release year.
    std::optional<int> year() const { return title().year ? title().year : releaseYear_; }

private:
    qint64 seriesId_;
    QString id_;
    QString name_;
    std::optional<QString> cover_;
    std::optional<double> rating_;
    std::optional<QString> plot_;
    std::optional<QString> genre_;
    std::optional<int> releaseYear_;
    QString categoryId_;
    std::optional<QDateTime> lastModified_;
    Lazy<Title> title_;
    Lazy<QByteArray> searchKey_;
};

} // namespace velmor
