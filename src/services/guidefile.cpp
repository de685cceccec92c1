// SPDX-License-Identifier: GPL-3.0-or-later
#include "guidefile.h"

#include "errors.h"
#include "naming.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cstring>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace velmor {

// One programme as it lies in the file. It is read and written as raw bytes, so the order and
// widths of the fields are the file format. The stop is start + length, and textAt is an offset
// from the start of the file.
struct GuideFile::Record {
    qint64 start;
    qint32 length;
    quint32 textSize;
    quint64 textAt;
};
// One guide channel as it lies in the file. Its programmes are the records first to first + count
// - 1 of the programme table, in start order and without overlaps.
struct GuideFile::ChannelRecord {
    quint64 idAt;
    quint32 idSize;
    quint32 keysSize; // the folded names follow the id
    quint32 first;
    quint32 count;
};
// A changed size would make existing files unreadable. As 24 is a multiple of 8, the programme
// table written straight after the channel table keeps its alignment.
static_assert(sizeof(GuideFile::Record) == 24 && sizeof(GuideFile::ChannelRecord) == 24);

namespace {

// Lies at offset 0 and tells where the two tables are. Like the records it is copied as raw bytes,
// so the fields must keep their order and widths.
struct Header {
    char magic[8];
    qint64 fetchedAt;
    quint64 channelsAt;
    quint32 channelCount;
    quint32 sources; // sourcesKey() of the addresses it was read from
    quint64 programmesAt;
    quint64 programmeCount;
    qint64 firstStart;
    qint64 lastStop;
};
static_assert(sizeof(Header) == 64);

// Parts the categories inside their one text field; the same character parts the folded names of a
// channel.
constexpr QChar keySeparator(0x1F);

// Texts of a programme: each field as a variable-length size and its bytes, in a fixed order.
enum TextField { title, subTitle, description, episode, icon, rating, categories, fieldCount };

// Writes seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes
// 0xAC 0x02, and 0 is a single zero byte. decode() reads it back.
void putSize(QByteArray& out, quint64 v) {
    while (v >= 0x80) {
        out.append(char(0x80 | (v & 0x7F)));
        v >>= 7;
    }
    out.append(char(v));
}

} // namespace

// --- reading ------------------------------------------------------------------------------------

GuideFile::~GuideFile() = default;

// Gives the whole range or false; after false the target may be partly filled and must not be
// used.
bool GuideFile::readAt(quint64 at, void* into, quint64 size) const {
    // Subtracting after the first test cannot wrap, whereas at + size could overflow with offsets
    // taken from a damaged file.
    if (at > quint64(size_) || size > quint64(size_) - at) return false;
#ifdef Q_OS_UNIX
    auto* out = static_cast<char*>(into);
    while (size > 0) {
        // pread leaves the file position alone, so threads can read at once without a lock. It may
        // return fewer bytes than asked for, hence the loop.
        const ssize_t n = ::pread(file_.handle(), out, size_t(size), off_t(at));
        if (n <= 0) return false;
        out += n, at += quint64(n), size -= quint64(n);
    }
    return true;
#else
    // Seek and read share the file's single position, so one lock has to cover both.
    std::lock_guard<std::mutex> hold(readLock_);
    return file_.seek(qint64(at)) && file_.read(static_cast<char*>(into), qint64(size)) == qint64(size);
#endif
}

std::shared_ptr<const GuideFile> GuideFile::open(const QString& path) {
    std::shared_ptr<GuideFile> g(new GuideFile);
    g->file_.setFileName(path);
    if (!g->file_.open(QIODevice::ReadOnly)) return nullptr;
    g->size_ = g->file_.size();
    Header h;
    if (!g->readAt(0, &h, sizeof h)) return nullptr;
    if (std::memcmp(h.magic, magic, 8) != 0) return nullptr;
    const auto size = quint64(g->size_);
    // Dividing the room that is left avoids an overflowing multiplication, and it bounds the table
    // allocated below by the size of the file.
    if (h.channelsAt > size || h.channelCount > (size - h.channelsAt) / sizeof(ChannelRecord)) return nullptr;
    if (h.programmesAt > size || h.programmeCount > (size - h.programmesAt) / sizeof(Record)) return nullptr;
    if (h.channelsAt % 8 || h.programmesAt % 8) return nullptr;
    g->fetchedAt_ = h.fetchedAt;
    g->sources_ = h.sources;
    g->firstStart_ = h.firstStart;
    g->lastStop_ = h.lastStop;
    g->channelsAt_ = h.channelsAt;
    g->channelCount_ = h.channelCount;
    g->programmesAt_ = h.programmesAt;
    g->programmeCount_ = h.programmeCount;
    // The channel table is small (24 bytes a channel) and read by every query: it is kept in memory;
    // programmes and their texts are read from the file as asked for, so only the system's file
    // cache holds them.
    g->channels_.resize(h.channelCount);
    if (!g->readAt(h.channelsAt, g->channels_.data(), quint64(h.channelCount) * sizeof(ChannelRecord))) return nullptr;
    g->byId_.reserve(h.channelCount);
    QByteArray names;
    for (quint32 i = 0; i < h.channelCount; ++i) {
        const ChannelRecord& c = g->channels_[i];
        // Checked once here, so that record() and walk() can work out offsets from first and count
        // without testing them again.
        if (c.first > h.programmeCount || c.count > h.programmeCount - c.first) return nullptr;
        names.resize(qsizetype(c.idSize) + qsizetype(c.keysSize));
        // The id and the names lie side by side, so one read fetches both.
        if (!g->readAt(c.idAt, names.data(), quint64(names.size()))) return nullptr;
        g->byId_.insert(names.first(c.idSize), int(i));
        // Channels without programmes stay out of the name lookup, so they cannot take a name from
        // one that has some. Among the others the first to carry a name keeps it.
        if (c.count == 0 || c.keysSize == 0) continue;
        for (const QByteArray& key : names.sliced(c.idSize).split('\x1F'))
            if (!key.isEmpty() && !g->byKey_.contains(key)) g->byKey_.insert(key, int(i));
    }
    return g;
}

int GuideFile::channelById(QByteArrayView id) const {
    return byId_.value(id.toByteArray(), -1);
}
int GuideFile::channelByKey(QByteArrayView key) const {
    return key.isEmpty() ? -1 : byKey_.value(key.toByteArray(), -1);
}

QByteArray GuideFile::channelId(int channel) const {
    if (channel < 0 || quint32(channel) >= channelCount_) return {};
    const ChannelRecord& c = channels_[size_t(channel)];
    QByteArray id(c.idSize, Qt::Uninitialized);
    return readAt(c.idAt, id.data(), c.idSize) ? id : QByteArray();
}

int GuideFile::programmesOf(int channel) const {
    if (channel < 0 || quint32(channel) >= channelCount_) return 0;
    return int(channels_[size_t(channel)].count);
}

// The first and last records are enough, as they are in order and do not overlap. Equal ends (0
// and 0) stand for no programmes or a failed read, which Guide::days() takes as nothing to show.
std::pair<qint64, qint64> GuideFile::span(int channel) const {
    const qsizetype n = programmesOf(channel);
    Record first{}, last{};
    if (n == 0 || !record(channel, 0, first) || !record(channel, n - 1, last)) return {0, 0};
    return {first.start, last.start + last.length};
}

// The channel must be valid and i below programmesOf(channel); neither is checked here.
bool GuideFile::record(int channel, qsizetype i, Record& out) const {
    const ChannelRecord& c = channels_[size_t(channel)];
    return readAt(programmesAt_ + (quint64(c.first) + quint64(i)) * sizeof(Record), &out, sizeof(Record));
}

qsizetype GuideFile::firstEndingAfter(int channel, qint64 t) const {
    // stops rise with starts, as the records do not overlap: a binary search, one record read a step
    qsizetype lo = 0, hi = programmesOf(channel);
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        Record r{};
        // On a failed read the answer is one past the last index, so the callers find nothing.
        if (!record(channel, mid, r)) return programmesOf(channel);
        // A programme is over at its stop: with 100-200 and 200-300, t = 200 passes the first and
        // gives index 1.
        if (r.start + r.length <= t) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// Calls f on the records of the channel from index i on, read a few at a time, while f says so.
template <class F> void GuideFile::walk(int channel, qsizetype i, F f) const {
    const qsizetype n = programmesOf(channel);
    Record batch[32];
    while (i < n) {
        // 70 records are read as 32, 32 and 6.
        const qsizetype k = std::min<qsizetype>(32, n - i);
        const ChannelRecord& c = channels_[size_t(channel)];
        // A failed read ends the walk quietly, and the caller keeps what it has gathered so far.
        if (!readAt(programmesAt_ + (quint64(c.first) + quint64(i)) * sizeof(Record), batch, quint64(k) * sizeof(Record)))
            return;
        for (qsizetype j = 0; j < k; ++j)
            if (!f(batch[j])) return;
        i += k;
    }
}

Programme GuideFile::decode(const Record& r) const {
    Programme p;
    p.start = r.start;
    p.stop = r.start + r.length;
    QByteArray buffer(r.textSize, Qt::Uninitialized);
    // When the texts cannot be read the programme still comes back with its times.
    if (!readAt(r.textAt, buffer.data(), r.textSize)) return p;
    const QByteArrayView all(buffer);
    qsizetype at = 0;
    for (int f = 0; f < fieldCount && at < all.size(); ++f) {
        quint64 n = 0;
        // The inverse of putSize(). The limit on shift stops a damaged size after ten bytes,
        // before a shift by 64 or more, which would be undefined.
        for (int shift = 0; at < all.size() && shift < 64; shift += 7) {
            const auto b = static_cast<unsigned char>(all[at++]);
            n |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (n > quint64(all.size() - at)) break; // damaged: the rest is left empty
        const QByteArrayView v = all.sliced(at, qsizetype(n));
        at += qsizetype(n);
        switch (f) {
        case title: p.title = QString::fromUtf8(v); break;
        case subTitle: p.subTitle = QString::fromUtf8(v); break;
        case description: p.description = QString::fromUtf8(v); break;
        case episode: p.episode = QString::fromUtf8(v); break;
        case icon: p.icon = QString::fromUtf8(v); break;
        case rating: p.rating = QString::fromUtf8(v); break;
        case categories:
            // Splitting an empty text would give a list holding one empty category.
            if (!v.isEmpty()) p.categories = QString::fromUtf8(v).split(keySeparator);
            break;
        }
    }
    return p;
}

QList<Programme> GuideFile::programmes(int channel, qint64 from, qint64 to) const {
    QList<Programme> out;
    if (programmesOf(channel) == 0) return out;
    walk(channel, firstEndingAfter(channel, from), [&](const Record& r) {
        // Starts rise, so the first record beginning at or after to ends the search.
        if (r.start >= to) return false;
        out.append(decode(r));
        return true;
    });
    return out;
}

std::optional<Programme> GuideFile::at(int channel, qint64 t) const {
    if (programmesOf(channel) == 0) return std::nullopt;
    Record r{};
    const qsizetype i = firstEndingAfter(channel, t);
    // In a gap the first record ending after t has not begun yet, so its start must be tested too.
    if (i < programmesOf(channel) && record(channel, i, r) && r.start <= t) return decode(r);
    return std::nullopt;
}

QList<Programme> GuideFile::from(int channel, qint64 t, int count) const {
    QList<Programme> out;
    // The callback below appends before it compares, so a count of 0 would otherwise still give
    // one programme.
    if (programmesOf(channel) == 0 || count <= 0) return out;
    walk(channel, firstEndingAfter(channel, t), [&](const Record& r) {
        out.append(decode(r));
        return out.size() < count;
    });
    return out;
}

// --- writing ------------------------------------------------------------------------------------

namespace {
QString failedWrite() {
    return QStringLiteral("Rehber kaydedilemedi: diskte yer kalmamış ya da klasöre yazılamıyor.");
}
} // namespace

// Everything goes to a ".part" file beside the target, so a guide already there stays in place
// until commit() has written the new one out.
GuideWriter::GuideWriter(QString path, qint64 now, int keepBack)
    : path_(std::move(path))
    , now_(now)
    , keepBack_(keepBack) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    out_.setFileName(path_ + QStringLiteral(".part"));
    if (!out_.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw XtreamException(failedWrite());
    buffer_.reserve(4 << 20);
    buffer_.fill('\0', sizeof(Header)); // written for real at commit
    // Counts from the start of the file and includes what is still in buffer_, so put() can hand
    // out final offsets before the bytes reach the disk.
    written_ = sizeof(Header);
}

// A file still open here means commit() did not get as far as closing it, so the partial file is
// deleted.
GuideWriter::~GuideWriter() {
    if (out_.isOpen()) {
        out_.close();
        out_.remove();
    }
}

void GuideWriter::flush() {
    if (buffer_.isEmpty()) return;
    if (out_.write(buffer_) != buffer_.size()) throw XtreamException(failedWrite());
    // Keeps the reserved memory for the next round.
    buffer_.resize(0);
}

quint64 GuideWriter::put(QByteArrayView bytes) {
    const quint64 at = written_;
    buffer_.append(bytes);
    written_ += quint64(bytes.size());
    if (buffer_.size() >= (4 << 20)) flush();
    return at;
}

// Finds the channel or makes a new one with no names, so programmes may come before their
// channel's own entry or without one. The index stays fixed and becomes the place in the channel
// table.
quint32 GuideWriter::channelIndex(QByteArrayView id) {
    // guides list a channel's programmes together: the last one found is most often the one
    if (!channels_.empty() && channels_[lastChannel_].id == id) return lastChannel_;
    const QByteArray key = id.toByteArray();
    const auto it = channelIds_.constFind(key);
    if (it != channelIds_.cend()) return lastChannel_ = *it;
    const auto index = quint32(channels_.size());
    channels_.push_back({key, {}});
    channelIds_.insert(key, index);
    return lastChannel_ = index;
}

void GuideWriter::channel(const XmltvChannel& channel) {
    ChannelInfo& info = channels_[channelIndex(channel.id)];
    for (const QByteArray& name : channel.displayNames) {
        const QByteArray key = foldForSearch(parseName(QString::fromUtf8(name)).name);
        // Separators around both sides make this a comparison of whole names: "news" is not taken
        // for present because "news 24" is.
        if (key.isEmpty() || ("\x1F" + info.keys + "\x1F").contains("\x1F" + key + "\x1F")) continue;
        if (!info.keys.isEmpty()) info.keys.append('\x1F');
        info.keys.append(key);
    }
}

void GuideWriter::programme(const XmltvProgramme& p) {
    // A programme without a stop passes, as commit() may still learn its end from the one that
    // follows.
    if (p.stop && *p.stop < now_ - qint64(keepBack_) * 86400) return; // long over: not kept
    scratch_.resize(0);
    const auto field = [this](QByteArrayView v) {
        putSize(scratch_, quint64(v.size()));
        scratch_.append(v);
    };
    // decode() tells the fields apart by position alone, so this order must match TextField, and
    // empty fields are written too.
    field(p.title);
    field(p.subTitle);
    field(p.description);
    field(p.episode);
    field(p.icon);
    field(p.rating);
    field(p.categories);
    const quint32 ch = channelIndex(p.channel);
    const quint64 at = put(scratch_);
    // The texts have gone to the output already; a small entry stays in memory for sorting. A stop
    // of -1 means that none was given.
    records_.push_back({p.start, p.stop.value_or(-1), at, quint32(scratch_.size()), ch});
}

quint32 GuideFile::sourcesKey(const QStringList& urls) {
    // FNV-1a over the addresses without their queries and user parts (a panel's export carries the
    // account's password there, which has no place in the file): stable across runs, unlike qHash
    quint32 h = 2166136261u;
    for (const QString& u : urls)
        for (const char c : QUrl(u).adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString().toUtf8() + '\n')
            h = (h ^ quint8(c)) * 16777619u;
    return h;
}

// Finishes the file: programmes are sorted and trimmed, then the channel texts, the two tables and
// last the header are written, and the result takes its final name. Called once, after the last
// channel() and programme(), since it closes the output.
void GuideWriter::commit(qint64 fetchedAt, quint32 sources) {
    // per channel in start order; equal starts keep the order of the file
    const auto before = [](const Pending& a, const Pending& b) {
        return a.channel != b.channel ? a.channel < b.channel : a.start < b.start;
    };
    if (!std::is_sorted(records_.begin(), records_.end(), before))
        std::stable_sort(records_.begin(), records_.end(), before);
    const qint64 oldest = now_ - qint64(keepBack_) * 86400;
    // Indexed like channels_, so a channel without programmes keeps its entry with a count of 0.
    std::vector<GuideFile::ChannelRecord> table(channels_.size(), GuideFile::ChannelRecord{});
    std::vector<GuideFile::Record> kept;
    kept.reserve(records_.size());
    qint64 firstStart = 0, lastStop = 0;
    for (size_t i = 0; i < records_.size();) {
        // Records i up to but not including j belong to one channel.
        size_t j = i;
        while (j < records_.size() && records_[j].channel == records_[i].channel)
            ++j;
        GuideFile::ChannelRecord& c = table[records_[i].channel];
        c.first = quint32(kept.size());
        for (size_t k = i; k < j; ++k) {
            const Pending& p = records_[k];
            if (k + 1 < j && records_[k + 1].start == p.start) continue; // the later-listed one stays
            qint64 stop = p.stop;
            // A missing stop, or one running into the next programme, becomes the next start;
            // firstEndingAfter() relies on there being no overlaps. Programmes 100-250 and 200-300
            // become 100-200 and 200-300. The last of a channel has no successor, so a missing
            // stop stays -1 and the next test drops it.
            if (k + 1 < j && (stop < 0 || stop > records_[k + 1].start)) stop = records_[k + 1].start;
            // Drops empty or reversed programmes, those that ended before the days kept, and
            // lengths that do not fit the record's 32 bits.
            if (stop <= p.start || stop < oldest || stop - p.start > 0x7FFFFFFF) continue;
            kept.push_back({p.start, qint32(stop - p.start), p.textSize, p.textAt});
            // The initial 0 is no real start, so the first programme kept replaces it instead of
            // being compared with it.
            firstStart = kept.size() == 1 ? p.start : std::min(firstStart, p.start);
            lastStop = std::max(lastStop, stop);
        }
        c.count = quint32(kept.size() - c.first);
        i = j;
    }
    records_ = {};
    for (size_t i = 0; i < channels_.size(); ++i) {
        // The names must follow their id directly, as open() reads both from idAt in one go.
        table[i].idAt = put(channels_[i].id);
        put(channels_[i].keys);
        table[i].idSize = quint32(channels_[i].id.size());
        table[i].keysSize = quint32(channels_[i].keys.size());
    }
    // open() refuses tables that do not begin at a multiple of 8: from 1001, seven zero bytes lead
    // to 1008.
    while (written_ % 8)
        put(QByteArrayView("\0", 1));
    Header h{};
    std::memcpy(h.magic, GuideFile::magic, 8);
    h.fetchedAt = fetchedAt;
    h.sources = sources;
    h.channelsAt = written_;
    h.channelCount = quint32(table.size());
    put(QByteArrayView(reinterpret_cast<const char*>(table.data()), qsizetype(table.size() * sizeof table[0])));
    h.programmesAt = written_;
    h.programmeCount = kept.size();
    h.firstStart = firstStart;
    h.lastStop = lastStop;
    put(QByteArrayView(reinterpret_cast<const char*>(kept.data()), qsizetype(kept.size() * sizeof kept[0])));
    // The buffer has to be written out before the seek, or its bytes would land behind the header
    // at the start of the file. The header comes last because its offsets and counts are known
    // only now.
    flush();
    if (!out_.seek(0) || out_.write(reinterpret_cast<const char*>(&h), sizeof h) != qint64(sizeof h) ||
        !out_.flush())
        throw XtreamException(failedWrite());
    out_.close();
    // QFile::rename does not replace an existing file, so the old guide has to go first.
    QFile::remove(path_);
    if (!QFile::rename(out_.fileName(), path_)) {
        // The output is closed by now, so the destructor would no longer delete it.
        out_.remove();
        throw XtreamException(failedWrite());
    }
}

} // namespace velmor
