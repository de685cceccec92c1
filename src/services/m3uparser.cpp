// SPDX-License-Identifier: GPL-3.0-or-later
#include "m3uparser.h"

#include "catchup.h"
#include "decodestop.h"
#include "fieldlimits.h"
#include "naming.h"
#include "pagerelease.h"
#include "requestheaders.h"
#include "parallelparts.h"
#include "recordarena.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

namespace velmor {

namespace {

using Bytes = QByteArrayView;

// Length of the white-space character (ECMAScript's \s) encoded at p, or 0.
int spaceAt(const char* p, const char* end) {
    const auto b0 = static_cast<unsigned char>(p[0]);
    if (b0 == ' ' || (b0 >= '\t' && b0 <= '\r')) return 1;
    if (b0 < 0xC2) return 0;
    const qsizetype left = end - p;
    const auto b1 = left > 1 ? static_cast<unsigned char>(p[1]) : 0;
    if (b0 == 0xC2) return b1 == 0xA0 ? 2 : 0;
    if (left < 3) return 0;
    const auto b2 = static_cast<unsigned char>(p[2]);
    switch (b0) {
    case 0xE1:
        return b1 == 0x9A && b2 == 0x80 ? 3 : 0; // U+1680
    case 0xE2:
        if (b1 == 0x80)
            return (b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF ? 3 : 0; // U+2000..
        return b1 == 0x81 && b2 == 0x9F ? 3 : 0;                                                 // U+205F
    case 0xE3:
        return b1 == 0x80 && b2 == 0x80 ? 3 : 0; // U+3000
    case 0xEF:
        return b1 == 0xBB && b2 == 0xBF ? 3 : 0; // U+FEFF
    default:
        return 0;
    }
}

// Length of the white-space character that ends at e (exclusive), or 0.
int spaceBefore(const char* begin, const char* e) {
    for (int len = 1; len <= 3 && e - len >= begin; ++len)
        if (spaceAt(e - len, e) == len) return len;
    return 0;
}

Bytes trimmed(Bytes s) {
    const char* b = s.data();
    const char* e = b + s.size();
    while (b < e) {
        const int n = spaceAt(b, e);
        if (!n) break;
        b += n;
    }
    while (e > b) {
        const int n = spaceBefore(b, e);
        if (!n) break;
        e -= n;
    }
    return Bytes(b, e - b);
}

// The attributes the catalog uses; a later one of the same name replaces an earlier one.
struct Attributes {
    std::optional<Bytes> groupTitle, chno, name, logo;
    std::optional<Bytes> userAgent, referrer; // request headers, on an entry or the list's header
    // guide id and archive
    std::optional<Bytes> tvgId, catchup, catchupSource, catchupDays;
    // the #EXTM3U line's guide addresses
    std::optional<Bytes> urlTvg, xTvgUrl;
};

bool isAttrNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool nameIs(Bytes name, const char* want, qsizetype len) {
    if (name.size() != len) return false;
    for (qsizetype i = 0; i < len; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
        if (c != want[i]) return false;
    }
    return true;
}

// Every ([\w-]+)="([^"]*)" of the line, left to right. Every quote of the line is visited once,
// so their count comes along for the comma search.
Attributes scanAttributes(Bytes line, qsizetype& quotes) {
    Attributes a;
    quotes = 0;
    const char* base = line.data();
    const qsizetype n = line.size();
    qsizetype cur = 0;
    while (cur < n) {
        const void* q = std::memchr(base + cur, '"', size_t(n - cur));
        if (!q) break;
        const qsizetype quote = static_cast<const char*>(q) - base;
        ++quotes;
        if (quote == 0 || base[quote - 1] != '=') {
            cur = quote + 1;
            continue;
        }
        const qsizetype eq = quote - 1;
        qsizetype start = eq;
        while (start > cur && isAttrNameChar(base[start - 1]))
            --start;
        if (start == eq) { // no name before this ="
            cur = quote + 1;
            continue;
        }
        const void* c = std::memchr(base + quote + 1, '"', size_t(n - quote - 1));
        if (!c) break;
        const qsizetype close = static_cast<const char*>(c) - base;
        ++quotes;
        const Bytes name(base + start, eq - start);
        const Bytes value(base + quote + 1, close - quote - 1);
        if (nameIs(name, "group-title", 11))
            a.groupTitle = value;
        else if (nameIs(name, "tvg-chno", 8))
            a.chno = value;
        else if (nameIs(name, "tvg-name", 8))
            a.name = value;
        else if (nameIs(name, "tvg-logo", 8))
            a.logo = value;
        else if (nameIs(name, "user-agent", 10))
            a.userAgent = value;
        else if (nameIs(name, "referrer", 8) || nameIs(name, "referer", 7))
            a.referrer = value;
        else if (nameIs(name, "tvg-id", 6))
            a.tvgId = value;
        else if (nameIs(name, "catchup", 7) || nameIs(name, "catchup-type", 12))
            a.catchup = value;
        else if (nameIs(name, "catchup-source", 14))
            a.catchupSource = value;
        else if (nameIs(name, "catchup-days", 12) || nameIs(name, "timeshift", 9) || nameIs(name, "tvg-rec", 7))
            a.catchupDays = value;
        else if (nameIs(name, "url-tvg", 7))
            a.urlTvg = value;
        else if (nameIs(name, "x-tvg-url", 9))
            a.xTvgUrl = value;
        cur = close + 1;
    }
    return a;
}

// An integer with an optional sign; surrounding white space is ignored.
std::optional<qint64> readInteger(Bytes text) {
    const Bytes t = trimmed(text);
    if (t.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        ++i;
    }
    if (i == t.size()) return std::nullopt;
    quint64 v = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c < '0' || c > '9') return std::nullopt;
        if (v > (quint64(1) << 63) / 10) return std::nullopt;
        v = v * 10 + quint64(c - '0');
    }
    if (v > (quint64(1) << 63) - (negative ? 0 : 1)) return std::nullopt;
    return negative ? qint64(0 - v) : qint64(v);
}

Bytes logoOf(const std::optional<Bytes>& logo) {
    return logo && logo->size() <= fieldlimits::address ? *logo : Bytes();
}

void addAttributeHeaders(RequestHeaders::Fields& fields, const Attributes& a) {
    if (a.userAgent) RequestHeaders::set(fields, "User-Agent", *a.userAgent);
    if (a.referrer) RequestHeaders::set(fields, "Referer", *a.referrer);
}

// "#EXTVLCOPT:http-user-agent=…" and "#EXTVLCOPT:http-referrer=…"; other options are not ours.
void addVlcOption(RequestHeaders::Fields& fields, Bytes option) {
    const qsizetype eq = option.indexOf('=');
    if (eq <= 0) return;
    const Bytes name = trimmed(option.first(eq));
    const Bytes value = trimmed(option.sliced(eq + 1));
    if (nameIs(name, "http-user-agent", 15))
        RequestHeaders::set(fields, "User-Agent", value);
    else if (nameIs(name, "http-referrer", 13) || nameIs(name, "http-referer", 12))
        RequestHeaders::set(fields, "Referer", value);
}

// "#EXTHTTP:{"cookie":"…","user-agent":"…"}": every text member is a header field.
void addHttpObject(RequestHeaders::Fields& fields, Bytes json) {
    const QJsonObject o = QJsonDocument::fromJson(json.toByteArray()).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.value().isString()) RequestHeaders::set(fields, it.key().toUtf8(), it.value().toString().toUtf8());
}

// A list's archive: a catchup kind it names, or tvg-rec / timeshift days alone (those lists mean the
// provider's own shift form).
ChannelGuide guideOf(const Attributes& a) {
    ChannelGuide g;
    if (a.tvgId) g.epgId = trimmed(*a.tvgId).first(std::min<qsizetype>(trimmed(*a.tvgId).size(), fieldlimits::name));
    const std::optional<qint64> days = a.catchupDays ? readInteger(*a.catchupDays) : std::nullopt;
    g.catchup = a.catchup ? catchupKindNamed(*a.catchup)
                : days && *days > 0 ? CatchupKind::shift
                                    : CatchupKind::none;
    if (g.catchup == CatchupKind::none) return g;
    g.catchupDays = days && *days > 0 ? int(std::min<qint64>(*days, 255)) : catchup::defaultDays;
    if (a.catchupSource && a.catchupSource->size() <= fieldlimits::address) g.catchupSource = *a.catchupSource;
    return g;
}

// One address or several, comma-separated; each kept once.
void addGuideUrls(QStringList& out, Bytes value) {
    if (value.size() > fieldlimits::address) return;
    for (const QString& part : QString::fromUtf8(value).split(u',', Qt::SkipEmptyParts)) {
        const QString url = part.trimmed();
        if (!url.isEmpty() && !out.contains(url)) out.append(url);
    }
}

const QString& other() {
    static const QString s = QStringLiteral("Diğer");
    return s;
}

} // namespace

QByteArrayView M3uParser::withoutLeadingSpace(QByteArrayView utf8) {
    const char* b = utf8.data();
    const char* e = b + utf8.size();
    while (b < e) {
        const int n = spaceAt(b, e);
        if (!n) break;
        b += n;
    }
    return QByteArrayView(b, e - b);
}

qsizetype M3uParser::lastCommaOutsideQuotes(QStringView line) {
    bool quoted = false;
    qsizetype last = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'"')
            quoted = !quoted;
        else if (line[i] == u',' && !quoted)
            last = i;
    }
    return last;
}
namespace {
// A position is inside quotes when an odd number of quotes stands before it: knowing them all,
// walk back from the end, where the title is.
qsizetype lastCommaGivenQuotes(Bytes line, qsizetype quotes) {
    for (qsizetype i = line.size() - 1; i >= 0; --i) {
        if (line[i] == '"')
            --quotes;
        else if (line[i] == ',' && quotes % 2 == 0)
            return i;
    }
    return -1;
}

} // namespace

qsizetype M3uParser::lastCommaOutsideQuotes(QByteArrayView line) {
    qsizetype quotes = 0;
    for (char c : line)
        quotes += c == '"';
    return lastCommaGivenQuotes(line, quotes);
}

ChannelCatalog M3uParser::parse(const QString& text) {
    return parseUtf8(text.toUtf8());
}

ChannelCatalog M3uParser::parseUtf8(QByteArrayView all) {
    return read(all, false);
}

ChannelCatalog M3uParser::parseConsuming(QByteArray utf8) {
    utf8.detach(); // the pages behind the cursor are released: they must be ours alone
    return read(QByteArrayView(utf8), true);
}

namespace {
// Entries begin with "#EXTINF": their count bounds the channels.
qsizetype entriesIn(QByteArrayView all) {
    qsizetype count = 0;
    const char* p = all.data();
    const char* end = p + all.size();
    while (p < end) {
        const void* hit = std::memchr(p, '#', size_t(end - p));
        if (!hit) break;
        p = static_cast<const char*>(hit) + 1;
        if (end - p >= 6 && std::memcmp(p, "EXTINF", 6) == 0) ++count;
    }
    return count;
}
// Whether isSeparatorName could hold for this text: it needs a run of marks after the leading space.
bool mayBeSeparator(QByteArrayView utf8) {
    const QByteArrayView t = M3uParser::withoutLeadingSpace(utf8);
    if (t.isEmpty()) return false;
    return std::memchr("#=-*~_|", t[0], 7) != nullptr || t.startsWith("\xE2\x80\xA2"); // U+2022
}
// The list is sized once from the entries of windows spread over the text, scaled to the whole with
// a sixteenth to spare, instead of growing by doubling: counting them all would read the text twice.
// Should it fill up, the same estimate over what has been read sizes it again.
constexpr qsizetype kSampleWindows = 16, kSampleWindow = 64 * 1024;
qsizetype expectedEntries(qsizetype entries, qsizetype read, qsizetype total) {
    if (read >= total) return entries;
    const double scaled = double(entries) * double(total) / double(std::max<qsizetype>(read, 1));
    return qsizetype(scaled + scaled / 16) + 16;
}
qsizetype expectedEntries(QByteArrayView all) {
    const qsizetype n = all.size();
    if (n <= kSampleWindows * kSampleWindow) return entriesIn(all);
    qsizetype entries = 0;
    for (qsizetype w = 0; w < kSampleWindows; ++w)
        entries += entriesIn(all.sliced((n - kSampleWindow) / (kSampleWindows - 1) * w, kSampleWindow));
    return expectedEntries(entries, kSampleWindows * kSampleWindow, n);
}
// Bytes read between two releases of the pages behind the cursor.
constexpr qsizetype kReleaseEvery = 1024 * 1024;
} // namespace

// What one window of the text gave: its records, numbered once the windows before it are counted, and
// its categories in order of first appearance. A record's category id is its window's copy of the
// text; equal texts are one category.
struct M3uParser::Window {
    std::shared_ptr<RecordArena<Channel>> arena = RecordArena<Channel>::create();
    QList<std::shared_ptr<Channel>> items;
    std::vector<qsizetype> unnamed; // items named after their position ("Kanal N")
    std::vector<QByteArray> categoryKeys;
    std::vector<QString> categoryIds;
    std::vector<qint64> categoryCounts;
    // What the list's #EXTM3U line gave, when this window holds it.
    bool headerSeen = false;
    QByteArray requestHeaders;
    QStringList guideUrls;
    std::exception_ptr failure;
};

namespace {
// The next line start at or after from that begins an entry ("\n#EXTINF" ends before it), or -1.
// The parser's state is empty there, so a window may begin at it.
qsizetype entryStartFrom(QByteArrayView text, qsizetype from) {
    const qsizetype at = text.indexOf("\n#EXTINF", std::max<qsizetype>(from, 0));
    return at < 0 ? -1 : at + 1;
}
// Where a window may begin for the entry whose #EXTINF starts at entry: option lines such as
// #EXTVLCOPT or #EXTHTTP written before it belong to it, so the window takes them along; never at
// or before floor.
qsizetype windowStartFor(QByteArrayView text, qsizetype entry, qsizetype floor) {
    qsizetype at = entry;
    while (at > floor + 1) {
        const qsizetype prev = text.lastIndexOf('\n', at - 2) + 1; // start of the line before
        if (prev <= floor) break;
        const QByteArrayView line = text.sliced(prev, at - prev);
        if (!line.startsWith('#') || line.startsWith("#EXTINF") || line.startsWith("#EXTM3U")) break;
        at = prev;
    }
    return at;
}
} // namespace

void M3uParser::readWindow(QByteArrayView all, bool release, Window& out) {
    out.items.reserve(expectedEntries(all));
    QHash<Bytes, int> byId;
    std::deque<QByteArray> canonical; // re-encoded group names; the hash keys view them
    static const QByteArray otherUtf8 = other().toUtf8();

    bool pending = false;
    Attributes attrs;
    std::optional<Bytes> title;
    Bytes group; // #EXTGRP of the pending entry; null when it has none
    // Header lines since the last address line (before or after its #EXTINF), for the next entry.
    RequestHeaders::Fields lineHeaders;

    const char* data = all.data();
    const qsizetype n = all.size();
    qsizetype pos = 0, released = 0;
    while (pos <= n) {
        const void* nlp = pos < n ? std::memchr(data + pos, '\n', size_t(n - pos)) : nullptr;
        const qsizetype nl = nlp ? static_cast<const char*>(nlp) - data : -1;
        const qsizetype end = nl < 0 ? n : nl;
        const qsizetype lineEnd = (nl >= 0 && end > pos && data[end - 1] == '\r') ? end - 1 : end;
        const Bytes line = trimmed(Bytes(data + pos, lineEnd - pos));
        pos = nl < 0 ? n + 1 : nl + 1;
        if (line.isEmpty()) continue;
        if (line[0] == '#') {
            if (line.startsWith("#EXTM3U")) {
                qsizetype quotes = 0;
                const Attributes header = scanAttributes(line, quotes);
                for (const auto& urls : {header.urlTvg, header.xTvgUrl})
                    if (urls) addGuideUrls(out.guideUrls, *urls);
                // The list-wide request headers come from its first header line.
                if (!out.headerSeen) {
                    out.headerSeen = true;
                    RequestHeaders::Fields listWide;
                    addAttributeHeaders(listWide, header);
                    out.requestHeaders = RequestHeaders::encode(listWide);
                }
            } else if (line.startsWith("#EXTINF")) {
                pending = true;
                qsizetype quotes = 0;
                attrs = scanAttributes(line, quotes);
                const qsizetype comma = lastCommaGivenQuotes(line, quotes);
                title = comma < 0 ? std::nullopt : std::optional<Bytes>(trimmed(line.sliced(comma + 1)));
                group = Bytes();
            } else if (line.startsWith("#EXTGRP:")) {
                group = trimmed(line.sliced(8));
            } else if (line.startsWith("#EXTVLCOPT:")) {
                addVlcOption(lineHeaders, line.sliced(11));
            } else if (line.startsWith("#EXTHTTP:")) {
                addHttpObject(lineHeaders, line.sliced(9));
            }
            continue;
        }
        if (!pending) {
            lineHeaders.clear();
            continue;
        }
        pending = false;
        QByteArray entryHeaders;
        if (attrs.userAgent || attrs.referrer || !lineHeaders.isEmpty()) {
            RequestHeaders::Fields fields;
            addAttributeHeaders(fields, attrs);
            entryHeaders = RequestHeaders::encode(RequestHeaders::merged(std::move(fields), lineHeaders));
            lineHeaders.clear();
        }
        const std::optional<Bytes> entryTitle = title;
        title.reset();
        // A title that decodes to itself (the usual case) is kept as its own bytes, and decoded only
        // when it may be a separator line.
        const bool plainTitle = entryTitle && !entryTitle->isEmpty() &&
                                !fieldlimits::mayExceed(entryTitle->size(), fieldlimits::name) &&
                                entryTitle->isValidUtf8();
        QString titleText; // the decoded title, when it is not plain
        if (plainTitle) {
            if (mayBeSeparator(*entryTitle) && isSeparatorName(QString::fromUtf8(*entryTitle))) continue;
        } else {
            titleText = entryTitle ? fieldlimits::decodeClipped(*entryTitle, fieldlimits::name) : QString();
            if (isSeparatorName(titleText)) continue;
        }

        Bytes groupId = attrs.groupTitle && !attrs.groupTitle->isEmpty() ? *attrs.groupTitle
                        : !group.isNull()                                ? group
                                                                         : Bytes(otherUtf8);
        // Categories are told apart by their text: different malformed bytes that read as the same
        // replacement characters are one category.
        // An absurdly long group title is cut like a name; the cut text is the category.
        const bool tooLong = fieldlimits::mayExceed(groupId.size(), fieldlimits::name);
        if (tooLong || !groupId.isValidUtf8()) {
            QByteArray key = (tooLong ? fieldlimits::decodeClipped(groupId, fieldlimits::name)
                                      : QString::fromUtf8(groupId))
                                 .toUtf8();
            const auto known = byId.constFind(Bytes(key));
            if (known != byId.cend()) {
                groupId = known.key();
            } else {
                canonical.push_back(std::move(key));
                groupId = canonical.back();
            }
        }
        auto found = byId.find(groupId);
        if (found == byId.end()) {
            // the key is a copy of its own: the bytes behind the cursor may be released
            canonical.emplace_back(groupId.data(), groupId.size());
            found = byId.insert(Bytes(canonical.back()), int(out.categoryKeys.size()));
            out.categoryKeys.push_back(canonical.back());
            out.categoryIds.push_back(QString::fromUtf8(groupId));
            out.categoryCounts.push_back(0);
        }
        const int cat = *found;
        ++out.categoryCounts[size_t(cat)];

        // The position is given when the windows before this one are counted (Channel::place).
        const std::optional<qint64> chno = attrs.chno ? readInteger(*attrs.chno) : std::nullopt;
        const qint64 number = chno.value_or(Channel::numberFromPosition);
        QByteArray nameUtf8;
        QByteArrayView name;
        if (plainTitle) {
            name = *entryTitle;
        } else if (!titleText.isEmpty() || attrs.name) {
            nameUtf8 = (!titleText.isEmpty() ? titleText
                                             : fieldlimits::decodeClipped(*attrs.name, fieldlimits::name))
                           .toUtf8();
            name = nameUtf8;
        } else {
            out.unnamed.push_back(out.items.size());
        }
        if (out.items.size() == out.items.capacity())
            out.items.reserve(std::max(expectedEntries(out.items.size(), pos, n),
                                       out.items.size() + out.items.size() / 8 + 16));
        out.items.append(RecordArena<Channel>::make(out.arena, Channel::NumberedId{'m', number}, number, name,
                                                   logoOf(attrs.logo), out.categoryIds[size_t(cat)], line,
                                                   std::nullopt, std::nullopt, guideOf(attrs), entryHeaders));
        if (out.items.size() % 4096 == 0) decodestop::check();
        // Nothing before the next line is looked at again.
        if (release && pos - released >= kReleaseEvery) {
            releasePages(data + released, data + std::min(pos, n));
            released = pos;
        }
    }
}

ChannelCatalog M3uParser::merge(std::vector<Window>& windows) {
    ChannelCatalog catalog;
    qsizetype total = 0;
    bool headerSeen = false;
    for (const Window& w : windows) {
        if (w.failure) std::rethrow_exception(w.failure);
        total += w.items.size();
        // The first header line gives the list-wide headers; every one of them may name guides.
        if (w.headerSeen && !headerSeen) {
            headerSeen = true;
            catalog.requestHeaders = w.requestHeaders;
        }
        for (const QString& url : w.guideUrls)
            if (!catalog.guideUrls.contains(url)) catalog.guideUrls.append(url);
    }
    // Categories in order of first appearance over the whole text: the windows' orders, one after the
    // other, each category where it first appears.
    QHash<QByteArray, std::shared_ptr<Category>> byKey;
    for (Window& w : windows) {
        for (size_t k = 0; k < w.categoryKeys.size(); ++k) {
            auto found = byKey.find(w.categoryKeys[k]);
            if (found == byKey.end()) {
                found = byKey.insert(w.categoryKeys[k], std::make_shared<Category>(w.categoryIds[k], w.categoryIds[k]));
                catalog.categories.append(*found);
            }
            for (qint64 c = 0; c < w.categoryCounts[k]; ++c)
                (*found)->incrementCount();
        }
    }
    // Positions count the kept entries from the start of the text.
    std::vector<qsizetype> base(windows.size() + 1, 0);
    for (size_t i = 0; i < windows.size(); ++i)
        base[i + 1] = base[i] + windows[i].items.size();
    const auto place = [&](size_t i) {
        Window& w = windows[i];
        for (qsizetype j = 0; j < w.items.size(); ++j)
            w.items[j]->place('m', base[i] + j + 1);
        for (const qsizetype j : w.unnamed) {
            const std::shared_ptr<Channel>& old = w.items[j];
            const qint64 position = base[i] + j + 1;
            const std::optional<QString> logo = old->logo();
            const ChannelGuide guide{old->epgId(), old->catchupSource(), old->catchup(), old->catchupDays()};
            w.items[j] = RecordArena<Channel>::make(w.arena,
                Channel::NumberedId{'m', position}, old->number(),
                QByteArrayView((QStringLiteral("Kanal ") + QString::number(position)).toUtf8()),
                logo ? QByteArrayView(logo->toUtf8()) : QByteArrayView(), old->categoryId(), old->urlUtf8(),
                std::nullopt, std::nullopt, guide, old->requestHeaders());
        }
    };
    forEachPart(windows.size(), place);
    catalog.items.reserve(total);
    for (Window& w : windows) {
        for (auto& item : w.items)
            catalog.items.append(std::move(item));
        w.items = {};
    }
    return catalog;
}

ChannelCatalog M3uParser::read(QByteArrayView all, bool release) {
    // Windows of whole entries, read in parallel; each begins where an entry does.
    std::vector<qsizetype> starts{0};
    for (qsizetype at = windowBytes; at < all.size();) {
        const qsizetype next = entryStartFrom(all, at);
        if (next < 0) break;
        starts.push_back(windowStartFor(all, next, starts.back()));
        at = next + windowBytes;
    }
    starts.push_back(all.size());
    std::vector<Window> windows(starts.size() - 1);
    forEachPart(windows.size(), [&](size_t i) {
        readWindow(all.sliced(starts[i], starts[i + 1] - starts[i]), release, windows[i]);
    });
    ChannelCatalog catalog = merge(windows);
    return catalog;
}

// ---- M3uStream ----

struct M3uStream::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<M3uParser::Window> windows; // in text order; a deque keeps them in place
    int running = 0;
    std::atomic<bool> stop{false};
};

M3uStream::M3uStream()
    : shared_(std::make_shared<Shared>()) {}

M3uStream::~M3uStream() {
    // Windows still being read stop at their next check; they hold the shared part themselves.
    shared_->stop.store(true, std::memory_order_relaxed);
}

void M3uStream::feed(QByteArrayView piece) {
    if (piece.isEmpty()) return;
    if (pending_.capacity() < M3uParser::windowBytes) pending_.reserve(M3uParser::windowBytes + 64 * 1024);
    pending_.append(piece);
    // The last entry start so far; the part searched before is not searched again.
    for (qsizetype at = entryStartFrom(pending_, searched_ - 7); at >= 0; at = entryStartFrom(pending_, at))
        boundary_ = at;
    searched_ = pending_.size();
    if (pending_.size() >= M3uParser::windowBytes && boundary_ > 0) {
        const qsizetype cut = windowStartFor(pending_, boundary_, 0);
        QByteArray rest(pending_.constData() + cut, pending_.size() - cut);
        pending_.truncate(cut);
        dispatch(std::move(pending_));
        pending_ = std::move(rest);
        boundary_ = -1;
        searched_ = 0;
    }
}

void M3uStream::note(QByteArrayView text) {
    if (!sawFirst_) {
        sawFirst_ = true;
        startsM3u_ = M3uParser::withoutLeadingSpace(text).startsWith("#EXTM3U");
    }
    if (!hasEntries_) hasEntries_ = text.contains("#EXTINF");
}

void M3uStream::dispatch(QByteArray text) {
    note(text);
    std::shared_ptr<Shared> shared = shared_;
    M3uParser::Window* window;
    {
        const std::lock_guard lock(shared->mutex);
        window = &shared->windows.emplace_back();
        ++shared->running;
    }
    partsPool().start([shared, window, text = std::move(text)]() mutable {
        decodestop::current = &shared->stop;
        try {
            text.detach(); // its pages are released behind the cursor: they must be ours alone
            M3uParser::readWindow(QByteArrayView(text), true, *window);
        } catch (...) {
            window->failure = std::current_exception();
        }
        decodestop::current = nullptr;
        text = QByteArray();
        const std::lock_guard lock(shared->mutex);
        --shared->running;
        shared->changed.notify_all();
    });
}

ChannelCatalog M3uStream::finish() {
    const std::atomic<bool>* stop = decodestop::current;
    QByteArray tail = std::move(pending_);
    note(tail);
    M3uParser::Window last;
    M3uParser::readWindow(QByteArrayView(tail), true, last);
    tail = QByteArray();
    std::unique_lock lock(shared_->mutex);
    // The windows still being read; a caller that gave up stops them.
    while (shared_->running > 0) {
        if (decodestop::requested(stop)) {
            shared_->stop.store(true, std::memory_order_relaxed);
            throw decodestop::Abandoned{};
        }
        shared_->changed.wait_for(lock, std::chrono::milliseconds(20));
    }
    std::vector<M3uParser::Window> windows;
    windows.reserve(shared_->windows.size() + 1);
    for (M3uParser::Window& w : shared_->windows)
        windows.push_back(std::move(w));
    shared_->windows.clear();
    lock.unlock();
    windows.push_back(std::move(last));
    ChannelCatalog catalog = M3uParser::merge(windows);
    windows.clear();
#ifdef __GLIBC__
    // The windows' text and lists were freed in the heaps of the pool's threads, which keep the
    // pages of what is free: hand them back before the lookups are built beside the records.
    if (catalog.items.size() >= 100000) malloc_trim(0);
#endif
    return catalog;
}

} // namespace velmor
