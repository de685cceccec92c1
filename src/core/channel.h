// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "channelguide.h"
#include "idindex.h"
#include "lazy.h"
#include "libraryitem.h"
#include "parsedname.h"

#include <QDateTime>
#include <atomic>
#include <limits>
#include <memory>
#include <optional>

namespace velmor {

class Channel final : public LibraryItem {
public:
    // A logo that does not begin with "http" is dropped here.
    Channel(QString id, qint64 number, QString name, std::optional<QString> logo, QString categoryId,
            QString url, std::optional<qint64> streamId = std::nullopt,
            std::optional<QDateTime> addedAt = std::nullopt);
    // Addresses as UTF-8 bytes, the way parsers read them; an empty logo is absent.
    Channel(QString id, qint64 number, QString name, QByteArrayView logoUtf8, QString categoryId,
            QByteArrayView urlUtf8, std::optional<qint64> streamId = std::nullopt,
            std::optional<QDateTime> addedAt = std::nullopt);

    // An id of a lower-case letter and a number ("x101", "m7"), given without writing it out, and the
    // name as well-formed UTF-8 (the parsers hold it so).
    struct NumberedId {
        char letter;
        qint64 number;
    };
    // headers: the request headers the list gives this channel, in RequestHeaders' encoded form.
    Channel(NumberedId id, qint64 number, QByteArrayView nameUtf8, QByteArrayView logoUtf8,
            QString categoryId, QByteArrayView urlUtf8, std::optional<qint64> streamId = std::nullopt,
            std::optional<QDateTime> addedAt = std::nullopt, const ChannelGuide& guide = {},
            QByteArrayView headers = {});

    // Records read in parallel windows of a list are made before their position in it is known:
    // made with this number, place() gives them their position as the number, and the position as
    // their id's number whatever their number. Only before the record is shared.
    static constexpr qint64 numberFromPosition = std::numeric_limits<qint64>::min() + 1;
    void place(char letter, qint64 position);

    const QString& id() const override;
    // hashId(id()), without writing the id out when it is a letter and a number.
    quint64 idHash() const;
    qint64 number() const override { return number_; }
    QString name() const { return QString::fromUtf8(texts_.constData(), urlAt_); }
    std::optional<QString> logo() const;
    const QString& categoryId() const override { return categoryId_; }
    QString url() const { return QString::fromUtf8(urlUtf8()); }
    // The stream address as the provider wrote it (UTF-8), without decoding it.
    QByteArrayView urlUtf8() const { return QByteArrayView(texts_.constData() + urlAt_, logoAt_ - urlAt_); }
    std::optional<qint64> streamId() const;
    std::optional<QDateTime> addedAt() const;
    // The channel's own request headers (RequestHeaders' encoded form); empty for most channels.
    QByteArrayView requestHeaders() const;
    // The guide's id for this channel (tvg-id, epg_channel_id); empty when it has none.
    QByteArrayView epgId() const { return QByteArrayView(texts_.constData() + epgAt(), epgSize_); }
    // The archive: how, the list's address template (empty when none), and how many days back.
    CatchupKind catchup() const { return catchup_; }
    QByteArrayView catchupSource() const {
        return QByteArrayView(texts_.constData() + epgAt() + epgSize_, sourceSize_);
    }
    int catchupDays() const { return catchupDays_; }

    ParsedName parsed() const;
    const QString& displayName() const override { return derived().name; }
    std::optional<QString> prefix() const;
    std::optional<QString> quality() const;
    const QByteArray& searchKey() const override { return derived().searchKey; }
    // Which characters the key holds (detail::keyChars): lets a search pass this channel over
    // without reading its key.
    quint32 searchChars() const {
        derived();
        return searchChars_;
    }
    QString initials() const;

private:
    static constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    // Catalogs hold up to a million of these: the name and the stream and logo addresses share one
    // exact-size UTF-8 buffer (mostly ASCII, half the size of UTF-16, one allocation instead of
    // three), absent values are sentinels.
    // An id of a letter and the stream id or the number ("x101", "m7") is written out at first use:
    // a list just loaded holds none of them as text.
    mutable QString id_;
    qint64 number_;
    QString categoryId_;
    QByteArray texts_; // name, url, logo, the guide id, the archive template, then (when hasHeaders_)
                       // the headers and their length
    qint32 urlAt_ = 0;
    qint32 logoAt_ = 0;
    // Written once with the derived values, before they are published.
    mutable quint32 searchChars_ = 0;
    enum : unsigned char { kIdReady, kIdLater, kIdBusy };
    enum : unsigned char { kFromStream, kFromNumber };
    mutable std::atomic<unsigned char> idState_{kIdReady};
    unsigned char idFrom_ = kFromStream;
    char idLetter_ = 0;
    // The guide fields take the record's last padding byte and 8 bytes more, plus their own text.
    CatchupKind catchup_ = CatchupKind::none;
    unsigned char catchupDays_ = 0;
    // A channel without request headers pays nothing for them.
    bool hasHeaders_ = false;
    quint16 epgSize_ = 0;
    quint16 sourceSize_ = 0;
    qint64 streamId_ = kNone;
    qint64 addedAtMs_ = kNone;
    struct Derived {
        QString name;
        // prefix, U+001F, quality (either may be empty: absent); a few distinct values per catalog, shared
        QString tags;
        QByteArray searchKey;
    };
    // Made at first use, inside the record: every channel gets them soon after a load (on a worker),
    // and a separate block would cost its own allocation and pointer.
    const Derived& derived() const {
        return derived_.get([this] { return computeDerived(); });
    }
    Derived computeDerived() const;
    // Everything but the id.
    Channel(qint64 number, QByteArrayView nameUtf8, QByteArrayView logoUtf8, QString categoryId,
            QByteArrayView urlUtf8, std::optional<qint64> streamId, std::optional<QDateTime> addedAt,
            const ChannelGuide& guide = {}, QByteArrayView headers = {});
    // Where the guide id starts: after the logo, before the archive template and the headers.
    qsizetype epgAt() const { return texts_.size() - tailSize() - epgSize_ - sourceSize_; }
    qsizetype tailSize() const;
    void setId(NumberedId id);
    void makeId() const;
    Lazy<Derived> derived_;
};

} // namespace velmor
