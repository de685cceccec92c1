// SPDX-License-Identifier: GPL-3.0-or-later
#include "channel.h"

#include "naming.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

namespace velmor {

namespace {
// A lower-case letter followed by a number written without leading zeros: the letter and the number.
std::optional<std::pair<char, qint64>> numberedId(const QString& id) {
    // One letter and at most 18 digits: the largest such number still fits in qint64, so the sum
    // below cannot overflow.
    if (id.size() < 2 || id.size() > 19 || id[0] < u'a' || id[0] > u'z') return std::nullopt;
    // The text is later rebuilt from the number, so "m07" must be refused or it would come back as
    // "m7"; "m0" is fine.
    if (id[1] == u'0' && id.size() > 2) return std::nullopt;
    qint64 n = 0;
    for (qsizetype i = 1; i < id.size(); ++i) {
        if (id[i] < u'0' || id[i] > u'9') return std::nullopt;
        n = n * 10 + (id[i].unicode() - u'0');
    }
    return std::make_pair(char(id[0].unicode()), n);
}
} // namespace

// The UTF-8 temporaries live until the delegated constructor has returned, and by then it has
// copied their bytes.
Channel::Channel(QString id, qint64 number, QString name, std::optional<QString> logo, QString categoryId,
                 QString url, std::optional<qint64> streamId, std::optional<QDateTime> addedAt)
    : Channel(std::move(id), number, std::move(name),
              logo ? QByteArrayView(logo->toUtf8()) : QByteArrayView(), std::move(categoryId),
              QByteArrayView(url.toUtf8()), streamId, std::move(addedAt)) {}

Channel::Channel(QString id, qint64 number, QString name, QByteArrayView logoUtf8, QString categoryId,
                 QByteArrayView urlUtf8, std::optional<qint64> streamId, std::optional<QDateTime> addedAt)
    : Channel(number, QByteArrayView(name.toUtf8()), logoUtf8, std::move(categoryId), urlUtf8, streamId,
              std::move(addedAt)) {
    // An id of the letter-and-number form goes to setId, which may avoid storing its text; any
    // other is kept as given.
    if (const auto n = numberedId(id))
        setId({n->first, n->second});
    else
        id_ = std::move(id);
}

Channel::Channel(NumberedId id, qint64 number, QByteArrayView nameUtf8, QByteArrayView logoUtf8,
                 QString categoryId, QByteArrayView urlUtf8, std::optional<qint64> streamId,
                 std::optional<QDateTime> addedAt, const ChannelGuide& guide, QByteArrayView headers)
    : Channel(number, nameUtf8, logoUtf8, std::move(categoryId), urlUtf8, streamId, std::move(addedAt), guide,
              headers) {
    setId(id);
}

// Keeps only the letter when the number is already held as the stream id or the channel number,
// and leaves the text to makeId. With stream id 42, "s42" needs no string; with neither field
// matching, the text is built now. Plain fields are written without locking, so no other thread
// may be using the channel yet.
void Channel::setId(NumberedId id) {
    const bool fromStream = streamId_ != kNone && id.number == streamId_;
    if (!fromStream && id.number != number_) {
        id_ = QLatin1Char(id.letter) + QString::number(id.number);
        return;
    }
    idLetter_ = id.letter;
    idFrom_ = fromStream ? kFromStream : kFromNumber;
    idState_.store(kIdLater, std::memory_order_relaxed);
}

void Channel::place(char letter, qint64 position) {
    // Must come before setId, which compares the position with number_. A channel waiting for its
    // number and placed at 12 gets number 12 and id m12; one already numbered 5 keeps the 5 and
    // has "m12" spelled out.
    if (number_ == numberFromPosition) number_ = position;
    id_.clear();
    // setId leaves the state alone when it spells the id out, so it has to be ready beforehand.
    idState_.store(kIdReady, std::memory_order_relaxed);
    setId({letter, position});
}

Channel::Channel(qint64 number, QByteArrayView nameUtf8, QByteArrayView logoUtf8, QString categoryId,
                 QByteArrayView urlUtf8, std::optional<qint64> streamId, std::optional<QDateTime> addedAt,
                 const ChannelGuide& guide, QByteArrayView headers)
    : number_(number)
    , categoryId_(std::move(categoryId))
    , streamId_(streamId.value_or(kNone))
    , addedAtMs_(addedAt ? addedAt->toMSecsSinceEpoch() : kNone) {
    // The name starts at 0, so its size is where the address begins: a 5-byte name and a 20-byte
    // address put the logo at 25.
    urlAt_ = qint32(nameUtf8.size());
    logoAt_ = qint32(nameUtf8.size() + urlUtf8.size());
    // one exact-size buffer: name, url, the logo when it is an http address, the guide id, the
    // archive template (a field too long for its 16-bit size leads nowhere and is dropped), then the
    // request headers and their length
    const qsizetype logoSize = logoUtf8.startsWith("http") ? logoUtf8.size() : 0;
    const QByteArrayView epg = guide.epgId.size() <= 0xFFFF ? guide.epgId : QByteArrayView();
    const QByteArrayView source = guide.catchupSource.size() <= 0xFFFF ? guide.catchupSource : QByteArrayView();
    epgSize_ = quint16(epg.size());
    sourceSize_ = quint16(source.size());
    catchup_ = guide.catchup;
    // The day count is kept in one byte, so 300 is stored as 255.
    catchupDays_ = (unsigned char)std::clamp(guide.catchupDays, 0, 255);
    hasHeaders_ = !headers.isEmpty();
    const quint32 headersSize = quint32(headers.size());
    const qsizetype tail = hasHeaders_ ? headers.size() + qsizetype(sizeof headersSize) : 0;
    // Left uninitialized because the parts and the closing length fill it exactly; a new part must
    // be added both to this sum and to the loop.
    texts_ = QByteArray(logoAt_ + logoSize + epg.size() + source.size() + tail, Qt::Uninitialized);
    char* out = texts_.data();
    for (const QByteArrayView part : {QByteArrayView(nameUtf8), urlUtf8, logoUtf8.first(logoSize), epg, source, headers}) {
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!part.isEmpty()) std::memcpy(out, part.data(), size_t(part.size()));
        out += part.size();
    }
    // Written last so tailSize can find it from the end of the buffer; memcpy is used because the
    // position may be unaligned.
    if (hasHeaders_) std::memcpy(out, &headersSize, sizeof headersSize);
}

// Counts the headers and their length field: 30 bytes of headers give 34.
qsizetype Channel::tailSize() const {
    if (!hasHeaders_) return 0;
    quint32 n = 0;
    std::memcpy(&n, texts_.constData() + texts_.size() - sizeof n, sizeof n);
    return qsizetype(sizeof n) + qsizetype(n);
}

// The view points into this channel's own buffer and must not outlive it.
QByteArrayView Channel::requestHeaders() const {
    if (!hasHeaders_) return {};
    const qsizetype from = texts_.size() - tailSize();
    return QByteArrayView(texts_.constData() + from, tailSize() - qsizetype(sizeof(quint32)));
}

const QString& Channel::id() const {
    // Acquire pairs with the release in makeId: a thread that sees the ready state also sees the
    // finished text.
    if (idState_.load(std::memory_order_acquire) != kIdReady) [[unlikely]]
        makeId();
    return id_;
}

// Hashes from letter and number without building the text. Both ways must give the same hash for
// the same id, because one channel can take either, depending on whether id() was called before.
quint64 Channel::idHash() const {
    // The state only goes from "later" to "ready": the letter and the number stay valid either way.
    if (idState_.load(std::memory_order_acquire) != kIdReady && idLetter_)
        return hashNumberedId(idLetter_, idFrom_ == kFromStream ? streamId_ : number_);
    return hashId(id());
}

void Channel::makeId() const {
    unsigned char expected = kIdLater;
    // Exactly one thread moves the state from later to busy and writes id_; the others wait below.
    // The strong form matters: a spurious failure could leave a lone thread waiting for a writer
    // that does not exist.
    if (idState_.compare_exchange_strong(expected, kIdBusy, std::memory_order_acquire)) {
        id_ = QLatin1Char(idLetter_) + QString::number(idFrom_ == kFromStream ? streamId_ : number_);
        idState_.store(kIdReady, std::memory_order_release);
        return;
    }
    while (idState_.load(std::memory_order_acquire) != kIdReady) // another thread is writing it
        std::this_thread::yield();
}

std::optional<QString> Channel::logo() const {
    // The logo ends where the guide id begins, so equal offsets mean no logo was stored.
    if (logoAt_ == epgAt()) return std::nullopt;
    return QString::fromUtf8(texts_.constData() + logoAt_, epgAt() - logoAt_);
}

std::optional<qint64> Channel::streamId() const {
    if (streamId_ == kNone) return std::nullopt;
    return streamId_;
}

std::optional<QDateTime> Channel::addedAt() const {
    if (addedAtMs_ == kNone) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(addedAtMs_, Qt::UTC);
}

Channel::Derived Channel::computeDerived() const {
    ParsedName p = parseName(name());
    Derived d{std::move(p.name), {}, {}};
    // Without prefix and quality the tags stay empty, which both readers below take as neither
    // being there.
    if (p.prefix || p.quality)
        d.tags = internTags(p.prefix.value_or(QString()), p.quality.value_or(QString()));
    d.searchKey = foldForSearch(d.name);
    // Stored on the channel, not in the returned value, so it is set only once this has run.
    searchChars_ = detail::keyChars(d.searchKey.constData(), d.searchKey.size());
    return d;
}

namespace {
std::optional<QString> present(QStringView s) {
    return s.isEmpty() ? std::nullopt : std::optional<QString>(s.toString());
}
} // namespace

ParsedName Channel::parsed() const {
    return {derived().name, prefix(), quality()};
}
std::optional<QString> Channel::prefix() const {
    const QString& t = derived().tags;
    // The tags hold the prefix, the character 0x1F, then the quality. With no separator indexOf
    // gives -1, raised to 0 here so that the result is empty and becomes nothing.
    return present(QStringView(t).left(qMax<qsizetype>(0, t.indexOf(QChar(0x1F)))));
}
std::optional<QString> Channel::quality() const {
    const QString& t = derived().tags;
    const qsizetype sep = t.indexOf(QChar(0x1F));
    // A separator at the very end leaves an empty quality, which also counts as none.
    return sep < 0 ? std::nullopt : present(QStringView(t).mid(sep + 1));
}
QString Channel::initials() const {
    return initialsOf(displayName());
}

} // namespace velmor
