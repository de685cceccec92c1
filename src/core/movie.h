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

class Movie final : public LibraryItem {
public:
    // A poster that does not begin with "http" is dropped, a rating of 0 or less too.
    Movie(qint64 streamId, QString name, std::optional<QString> poster, std::optional<double> rating,
          QString categoryId, QString containerExtension = QStringLiteral("mp4"),
          std::optional<QDateTime> addedAt = std::nullopt);

    qint64 streamId() const { return streamId_; }
    const QString& name() const { return name_; }
    std::optional<QString> poster() const;
    std::optional<double> rating() const;
    const QString& categoryId() const override { return categoryId_; }
    const QString& containerExtension() const { return containerExtension_; }
    std::optional<QDateTime> addedAt() const;
    // The same as a number, the lowest there is when absent: sorting by it makes no QDateTime.
    qint64 addedAtMsecs() const { return addedAtMs_; }

    // Made from the number at first use: a list just loaded does not hold its ids as text yet.
    const QString& id() const override;
    // hashId(id()) without writing the id out.
    quint64 idHash() const { return hashNumberedId(kIdLetter, streamId_); }
    qint64 number() const override { return 0; }
    const Title& title() const { return derived().title; }
    const QString& displayName() const override { return title().name; }
    const QByteArray& searchKey() const override { return derived().searchKey; }
    const std::optional<QString>& quality() const { return title().quality; }
    std::optional<int> year() const { return title().year; }

private:
    static constexpr char kIdLetter = 'm';
    static constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    // Lists hold hundreds of thousands of these: the poster is kept as UTF-8 (addresses are ASCII),
    // absent values are sentinels, the extension is one of a few shared strings.
    qint64 streamId_;
    qint64 addedAtMs_ = kNone;
    double rating_ = 0; // 0: none
    Lazy<QString> id_;
    QString name_;
    QString categoryId_;
    QString containerExtension_;
    QByteArray poster_; // empty: none
    struct Derived {
        Title title;
        QByteArray searchKey;
    };
    // Made at first use and kept apart: a list just loaded pays one pointer for them.
    const Derived& derived() const;
    Lazy<std::unique_ptr<const Derived>> derived_;
};

} // namespace velmor
