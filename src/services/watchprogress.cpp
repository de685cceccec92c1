// SPDX-License-Identifier: GPL-3.0-or-later
#include "watchprogress.h"

#include "jsontext.h"

#include <algorithm>
#include <numeric>
#include <simdjson.h>

namespace velmor {

// Remembers how far the items of one playlist were watched and picks the ones to continue. Entries
// sit in a vector in order of first appearance, with a hash from key to position beside it, so
// whatever removes or reorders entries must rebuild the hash. The constructor parses the JSON text
// stored under the playlist's key; each change edits the vector and then goes through
// trimAndWrite, which caps the count and writes the whole list back. The queries work on memory
// alone and return copies.
double ProgressEntry::fraction() const {
    if (duration.count() <= 0) return 0.0;
    return std::clamp(double(position.count()) / double(duration.count()), 0.0, 1.0);
}

std::chrono::seconds ProgressEntry::remaining() const {
    // A negative duration counts as 0, which also keeps the clamp's lower bound from exceeding its
    // upper one. With duration 100, position 130 leaves 0 and position -5 leaves 100.
    const auto d = std::max<qint64>(duration.count(), 0);
    return std::chrono::seconds(std::clamp<qint64>(d - position.count(), 0, d));
}

bool ProgressEntry::finished() const {
    // With duration 100 this holds from position 92 on. An unknown duration of 0 never counts as
    // finished.
    return duration.count() >= 1 && double(position.count()) >= 0.92 * double(duration.count());
}

bool ProgressEntry::resumable() const {
    // Needs at least 30 seconds watched. With duration 0, position 30 is resumable; with duration
    // 32 it is not, as 30 is already past 0.92 * 32 = 29.44.
    return position.count() >= 30 && !finished();
}

ProgressEntry ProgressEntry::asDismissed() const {
    ProgressEntry e = *this;
    e.dismissed = true;
    return e;
}

void ProgressEntry::appendJson(QByteArray& out) const {
    // The numbers are the byte lengths of the literals and must change with them. Absent optional
    // values are left out, giving for example {"k":"a","p":40,"d":100,"t":5,"ti":"T"}.
    out.append("{\"k\":", 5);
    jsontext::appendString(out, QStringView(key));
    out.append(",\"p\":", 5);
    out.append(QByteArray::number(qint64(position.count())));
    out.append(",\"d\":", 5);
    out.append(QByteArray::number(qint64(duration.count())));
    out.append(",\"t\":", 5);
    out.append(QByteArray::number(time));
    out.append(",\"ti\":", 6);
    jsontext::appendString(out, QStringView(title));
    if (subtitle) {
        out.append(",\"su\":", 6);
        jsontext::appendString(out, QStringView(*subtitle));
    }
    if (image) {
        out.append(",\"im\":", 6);
        jsontext::appendString(out, QStringView(*image));
    }
    if (seriesId) {
        out.append(",\"si\":", 6);
        out.append(QByteArray::number(*seriesId));
    }
    // Written only when set; readEntry leaves the flag alone when the key is missing.
    if (dismissed) out.append(",\"x\":1", 6);
    out.append('}');
}

QByteArray ProgressEntry::toJson() const {
    QByteArray out;
    appendJson(out);
    return out;
}

namespace {

QString qstr(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Reads one entry object; false when a required key is missing or any key has the wrong type.
bool readEntry(simdjson::ondemand::object obj, ProgressEntry& e) {
    using namespace simdjson;
    // One flag for each required key, so a missing key can be told from a value of 0 or an empty
    // text.
    bool k = false, p = false, d = false, t = false, ti = false;
    for (auto field : obj) {
        std::string_view name;
        if (field.unescaped_key().get(name)) return false;
        ondemand::value v;
        if (field.value().get(v)) return false;
        ondemand::json_type type;
        // The type is looked at before the value is consumed, because the on-demand parser moves
        // forward only. The lambdas below test it to refuse a wrong type.
        if (v.type().get(type)) return false;
        const auto text = [&](QString& out) {
            std::string_view s;
            if (type != ondemand::json_type::string || v.get_string().get(s)) return false;
            out = qstr(s);
            return true;
        };
        const auto integer = [&](qint64& out) {
            int64_t i = 0;
            if (type != ondemand::json_type::number || v.get_int64().get(i)) return false;
            out = i;
            return true;
        };
        const auto optionalText = [&](std::optional<QString>& out) {
            // An explicit null counts as absent and not as a wrong type.
            if (type == ondemand::json_type::null) return true;
            QString s;
            if (!text(s)) return false;
            out = s;
            return true;
        };
        qint64 n = 0;
        if (name == "k") {
            if (!(k = text(e.key))) return false;
        } else if (name == "p") {
            if (!(p = integer(n))) return false;
            e.position = std::chrono::seconds(n);
        } else if (name == "d") {
            if (!(d = integer(n))) return false;
            e.duration = std::chrono::seconds(n);
        } else if (name == "t") {
            if (!(t = integer(e.time))) return false;
        } else if (name == "ti") {
            if (!(ti = text(e.title))) return false;
        } else if (name == "su") {
            if (!optionalText(e.subtitle)) return false;
        } else if (name == "im") {
            if (!optionalText(e.image)) return false;
        } else if (name == "si") {
            if (type == ondemand::json_type::null) continue;
            if (!integer(n)) return false;
            e.seriesId = n;
        } else if (name == "x") {
            int64_t x = 0;
            // Unlike the other keys, a wrong type here does not fail the entry: anything but the
            // number 1 reads as not dismissed. Names not listed in this chain are ignored.
            e.dismissed = type == ondemand::json_type::number && !v.get_int64().get(x) && x == 1;
        }
    }
    return k && p && d && t && ti;
}

} // namespace

namespace {

// Position of the last "," between elements of the top-level array, or -1.
qsizetype lastElementSeparator(const QByteArray& text) {
    // In [{"k":"a,b","p":1},{"k":"c the result is 18, the comma between the objects: the one at 8
    // is inside a string and the one at 11 is at depth 2.
    qsizetype last = -1;
    int depth = 0;
    bool inString = false, escaped = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            ++depth;
            break;
        case ']':
        case '}':
            --depth;
            break;
        case ',':
            if (depth == 1) last = i;
            break;
        default:
            break;
        }
    }
    return last;
}

bool parseInto(const QByteArray& utf8, std::vector<ProgressEntry>& out) {
    using namespace simdjson;
    // simdjson reads past the end of its input, so the text is copied into a buffer with padding.
    // The copy must outlive the document and the values read from it.
    const padded_string json(utf8.constData(), size_t(utf8.size()));
    ondemand::parser parser;
    ondemand::document doc;
    ondemand::array array;
    // False means that the text could not be opened as an array, and nothing has been added to out
    // by then.
    if (parser.iterate(json).get(doc) || doc.get_array().get(array)) return false;
    for (auto element : array) {
        ondemand::object obj;
        // A bad element ends the reading but keeps the entries before it: good, bad, good gives
        // one entry and still returns true.
        if (element.get_object().get(obj)) break;
        ProgressEntry e;
        if (!readEntry(obj, e)) break;
        out.push_back(std::move(e));
    }
    return true;
}

} // namespace

std::vector<ProgressEntry> WatchProgress::parse(const QByteArray& utf8) {
    std::vector<ProgressEntry> out;
    if (parseInto(utf8, out)) return out;
    // A cut-off text: read the complete elements in front of the cut.
    out.clear();
    const qsizetype cut = lastElementSeparator(utf8);
    // With the cut at 18, the first 18 bytes plus "]" form a complete array of one entry. The "["
    // test matters because commas between the members of a top-level object also have depth 1.
    // Without a separator (-1) the result is empty.
    if (cut > 0 && utf8.trimmed().startsWith('[')) parseInto(utf8.left(cut) + ']', out);
    return out;
}

QByteArray WatchProgress::serialize(const std::vector<ProgressEntry>& entries) {
    QByteArray out;
    out.reserve(qsizetype(entries.size()) * 160 + 2);
    out.append('[');
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) out.append(',');
        entries[i].appendJson(out);
    }
    out.append(']');
    return out;
}

WatchProgress::WatchProgress(std::shared_ptr<PrefsStore> store, qint64 playlistId)
    : store_(std::move(store))
    , key_(QStringLiteral("pl.%1.progress").arg(playlistId)) {
    // A missing text is read as an empty list. Should a key occur twice in the text, put keeps the
    // later entry at the earlier one's place. Nothing is trimmed or written while loading.
    const std::optional<QString> text = store_->text(key_);
    for (ProgressEntry& e : parse(text ? text->toUtf8() : QByteArrayLiteral("[]")))
        put(std::move(e));
}

QCoro::Task<std::shared_ptr<WatchProgress>> WatchProgress::load(qint64 playlistId) {
    co_return std::make_shared<WatchProgress>(PrefsStore::shared(), playlistId);
}

QCoro::Task<std::shared_ptr<WatchProgress>> WatchProgress::load(std::shared_ptr<PrefsStore> store,
                                                                qint64 playlistId) {
    co_return std::make_shared<WatchProgress>(std::move(store), playlistId);
}

void WatchProgress::put(ProgressEntry entry) {
    const auto it = index_.constFind(entry.key);
    if (it != index_.cend()) {
        // The entry is replaced whole, its dismissed flag included, but keeps its place, which
        // decides between equal times later on.
        entries_[*it] = std::move(entry);
        return;
    }
    // The current size is the slot push_back fills next, and the key must be read before the entry
    // is moved from.
    index_.insert(entry.key, entries_.size());
    entries_.push_back(std::move(entry));
}

void WatchProgress::reindex() {
    index_.clear();
    index_.reserve(qsizetype(entries_.size()));
    for (size_t i = 0; i < entries_.size(); ++i)
        index_.insert(entries_[i].key, i);
}

void WatchProgress::trimAndWrite() {
    if (qsizetype(entries_.size()) > maxEntries) {
        // Drop the oldest by time; among equal times the earlier in map order goes first.
        std::vector<size_t> order(entries_.size());
        std::iota(order.begin(), order.end(), size_t(0));
        // Times 5, 3, 3, 9 with room for two sort to positions 1, 2, 0, 3. The first two are
        // marked, so 5 and 9 remain, in their old order.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return entries_[a].time < entries_[b].time; });
        std::vector<bool> drop(entries_.size(), false);
        const size_t excess = entries_.size() - size_t(maxEntries);
        for (size_t i = 0; i < excess; ++i)
            drop[order[i]] = true;
        std::vector<ProgressEntry> kept;
        kept.reserve(size_t(maxEntries));
        for (size_t i = 0; i < entries_.size(); ++i)
            if (!drop[i]) kept.push_back(std::move(entries_[i]));
        entries_ = std::move(kept);
        // The removal shifted positions, so the old index would point at wrong entries or past the
        // end.
        reindex();
    }
    // Runs also when nothing was trimmed. If it throws, the change stays in memory and goes out
    // with the next write that succeeds.
    store_->setText(key_, QString::fromUtf8(serialize(entries_)));
}

// The map changes and the write happen before the first suspension, so a caller that does not
// wait has them done on return; a failed write is thrown to a caller that does.
QCoro::Task<void> WatchProgress::save(ProgressEntry entry) {
    put(std::move(entry));
    trimAndWrite();
    co_return;
}

QCoro::Task<void> WatchProgress::dismiss(ProgressEntry entry) {
    // Marks the entry itself and the other entries of its series. The test for a series id is
    // needed because two absent ids compare equal, which would dismiss everything outside a
    // series. An entry that is not stored is not added.
    for (ProgressEntry& e : entries_)
        if (e.key == entry.key || (entry.seriesId && e.seriesId == entry.seriesId)) e = e.asDismissed();
    trimAndWrite();
    co_return;
}

QCoro::Task<void> WatchProgress::dismissAll() {
    for (ProgressEntry& e : entries_)
        e = e.asDismissed();
    trimAndWrite();
    co_return;
}

QList<ProgressEntry> WatchProgress::continueWatching() const {
    // Newest entry per group, groups in order of first appearance.
    QHash<QString, size_t> groupOf;
    std::vector<size_t> newest;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const ProgressEntry& e = entries_[i];
        // Episodes share a group such as "s12"; an entry without a series stands alone under its
        // key.
        const QString group = e.seriesId ? QStringLiteral("s%1").arg(*e.seriesId) : e.key;
        const auto it = groupOf.constFind(group);
        if (it == groupOf.cend()) {
            groupOf.insert(group, newest.size());
            newest.push_back(i);
        } else if (e.time > entries_[newest[*it]].time) {
            // Only a strictly later time replaces the choice, so among equal times the earlier
            // entry stays.
            newest[*it] = i;
        }
    }
    std::vector<size_t> shown;
    // The filter runs after the newest was chosen, so a series whose newest episode is finished or
    // dismissed is left out and does not fall back to an older, half-watched one.
    for (size_t i : newest)
        if (entries_[i].resumable() && !entries_[i].dismissed) shown.push_back(i);
    // Latest first; the stable sort keeps equal times in order of appearance, and the loop below
    // stops at maxContinue.
    std::stable_sort(shown.begin(), shown.end(),
                     [&](size_t a, size_t b) { return entries_[a].time > entries_[b].time; });
    QList<ProgressEntry> out;
    for (size_t i = 0; i < shown.size() && out.size() < maxContinue; ++i)
        out.append(entries_[shown[i]]);
    return out;
}

std::optional<ProgressEntry> WatchProgress::lastOfSeries(qint64 seriesId) const {
    const ProgressEntry* best = nullptr;
    // An entry without a series id never equals the number. Finished and dismissed entries count
    // here, unlike in continueWatching, and the first of equal times wins.
    for (const ProgressEntry& e : entries_)
        if (e.seriesId == seriesId && (!best || e.time > best->time)) best = &e;
    if (!best) return std::nullopt;
    return *best;
}

std::optional<ProgressEntry> WatchProgress::entry(const QString& key) const {
    const auto it = index_.constFind(key);
    if (it == index_.cend()) return std::nullopt;
    return entries_[*it];
}

} // namespace velmor
