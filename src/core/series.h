// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "idindex.h"
#include "lazy.h"
#include "libraryitem.h"
#include "title.h"

#include <QDateTime>
#include <limits>
#include <memory>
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
    std::optional<QString> cover() const;
    std::optional<double> rating() const;
    std::optional<QString> plot() const;
    std::optional<QString> genre() const;
    std::optional<int> releaseYear() const;
    const QString& categoryId() const override { return categoryId_; }
    std::optional<QDateTime> lastModified() const;
    // The same as a number, the lowest there is when absent: sorting by it makes no QDateTime.
    qint64 lastModifiedMsecs() const { return lastModifiedMs_; }

    // Made from the number at first use: a list just loaded does not hold its ids as text yet.
    const QString& id() const override;
    // hashId(id()) without writing the id out.
    quint64 idHash() const { return hashNumberedId(kIdLetter, seriesId_); }
    qint64 number() const override { return 0; }
    const Title& title() const { return derived().title; }
    const QString& displayName() const override { return title().name; }
    const QByteArray& searchKey() const override { return derived().searchKey; }
    const std::optional<QString>& quality() const { return title().quality; }
    // The title's year, else the release year.
    std::optional<int> year() const { return title().year ? title().year : releaseYear(); }

private:
    static constexpr char kIdLetter = 's';
    static constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    static constexpr int kNoYear = std::numeric_limits<int>::min();
    // As in Movie: the rarely read texts (cover, plot) share one UTF-8 buffer, the genre is one of a
    // few shared strings, absent values are sentinels.
    qint64 seriesId_;
    qint64 lastModifiedMs_ = kNone;
    double rating_ = 0; // 0: none
    int releaseYear_ = kNoYear;
    qint32 plotAt_ = 0; // where the plot begins in texts_
    Lazy<QString> id_;
    QString name_;
    QString categoryId_;
    QString genre_;    // null: none
    QByteArray texts_; // cover, then plot
    struct Derived {
        Title title;
        QByteArray searchKey;
    };
    const Derived& derived() const;
    Lazy<std::unique_ptr<const Derived>> derived_;
};

} // namespace velmor
