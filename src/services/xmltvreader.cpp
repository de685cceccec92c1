// SPDX-License-Identifier: GPL-3.0-or-later
#include "xmltvreader.h"

#include "errors.h"
#include "fieldlimits.h"

#include <QFile>
#include <expat.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <string>

namespace velmor {

namespace {

// Bytes kept of a field: enough for the characters its limit keeps (decodeClipped cuts exactly).
constexpr size_t capOf(qsizetype units) {
    // A UTF-16 unit takes at most 3 bytes of UTF-8 (a 4-byte character counts as two units), so 3
    // * units holds a full field; 100 units give 304 bytes.
    return size_t(3 * units + 4);
}

// Elements of the programme and channel that are read; everything else is passed over.
enum class Field { none, title, subTitle, desc, category, episode, ratingValue, displayName };

bool is(const XML_Char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// expat hands attributes over as name, value, name, value and a closing null, hence the step of
// two. The result points into expat's memory and lasts for the callback only, so callers copy it.
const XML_Char* attr(const XML_Char** atts, const char* name) {
    for (; *atts; atts += 2)
        if (is(atts[0], name)) return atts[1];
    return nullptr;
}

// Reads n decimal digits from position at, or gives -1 at a non-digit. The bounds are not checked
// here: the caller makes sure that at + n lies within t.
int digitsAt(QByteArrayView t, qsizetype at, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char c = t[at + i];
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d) {
    // The year is counted from 1 March, so that a leap day falls at its end; January and February
    // belong to the year before.
    y -= m <= 2;
    // The 399 makes the division round down for negative years too, which keeps yoe within 0..399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // March is month 0 here. (153 * m + 2) / 5 gives the days before a month: for April 155 / 5 =
    // 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 1 March of year 0 and the epoch. For
    // the epoch itself: era 4, doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + qint64(doe) - 719468;
}

} // namespace

// Gives seconds since the epoch in UTC, or nothing when the text does not read. The leading run of
// digits is the local time, what follows it the zone.
std::optional<qint64> XmltvReader::parseTime(QByteArrayView text) {
    const QByteArrayView t = text.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t[n] >= '0' && t[n] <= '9')
        ++n;
    // Date alone, or with hours, minutes and seconds: 8, 10, 12 or 14 digits. An odd count would
    // cut a two-digit part in half.
    if (n < 8 || n > 14 || n % 2) return std::nullopt;
    const int y = digitsAt(t, 0, 4), mo = digitsAt(t, 4, 2), d = digitsAt(t, 6, 2);
    // Parts left out count as 0. The positions read all lie within the n digits found above, so
    // digitsAt cannot give -1 here.
    const int h = n >= 10 ? digitsAt(t, 8, 2) : 0;
    const int mi = n >= 12 ? digitsAt(t, 10, 2) : 0;
    const int s = n >= 14 ? digitsAt(t, 12, 2) : 0;
    // Second 60 is let through for leap seconds; the sum below carries it into the next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    qint64 secs = daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + s;
    QByteArrayView rest = t.sliced(n).trimmed();
    // A time without a zone is taken as UTC.
    if (rest.isEmpty() || rest == "Z" || rest == "UTC" || rest == "GMT") return secs;
    // The offset must be a sign and four digits; "+03:00" or another zone name ends in nullopt.
    if (rest.size() == 5 && (rest[0] == '+' || rest[0] == '-')) {
        const int oh = digitsAt(rest, 1, 2), om = digitsAt(rest, 3, 2);
        if (oh < 0 || om < 0 || oh > 23 || om > 59) return std::nullopt;
        const qint64 offset = oh * 3600 + om * 60;
        // Local time ahead of UTC is moved back: a clock of 120000 with +0300 gives 43200 - 10800
        // = 32400 seconds into the day, 09:00 UTC.
        return rest[0] == '+' ? secs - offset : secs + offset;
    }
    return std::nullopt;
}

QString XmltvReader::tooLargeMessage() {
    return QStringLiteral("Rehber dosyası çok büyük; okunmadı. Liste sağlayıcından daha küçük bir rehber adresi iste.");
}
QString XmltvReader::notGuideMessage() {
    return QStringLiteral("Rehber adresi bir program rehberi (XMLTV) vermedi. Adresi kontrol et.");
}

// Bytes go input, route, (inflateSome,) xml, deliver, parse; expat's callbacks then collect one
// item at a time and the emit methods pass it to the sink. In readFile everything up to deliver
// runs on the helper thread and parse with the element state on the caller's, so a field belongs
// to one side, except stopped, which is atomic for that reason.
struct XmltvReader::Impl {
    XmltvSink& sink;
    Limits limits;
    XML_Parser parser = nullptr;
    // A fault ended the XML (set by the parsing side, read by the input side): the rest of the
    // input is passed over.
    std::atomic<bool> stopped = false;
    // Written and read on the input side alone, so a plain bool is enough.
    bool inputBroken = false; // the compressed stream broke off: what came before stands
    // The root element was "tv". From then on an XML fault ends the reading quietly instead of
    // throwing.
    bool sawGuide = false;
    // Where the prepared XML goes: the parser, or the queue to the parsing thread.
    std::function<void(const char*, qsizetype)> out;
    // XML bytes taken in (after inflating, before cleaning), raw input bytes, and programmes
    // handed to the sink. The first two feed the size checks in xml().
    qint64 xmlIn = 0, compressedIn = 0, count = 0;

    // input: recognising gzip, inflating, cleaning UTF-8
    enum class Mode { unknown, plain, gzip } mode = Mode::unknown;
    QByteArray head; // the first bytes, until the mode is known
    z_stream z{};
    // Set once inflateInit2 has succeeded, so that the destructor does not end a stream that was
    // not opened.
    bool zOpen = false;
    bool cleanUtf8 = true; // off when the file declares another encoding
    QByteArray carry;      // an incomplete UTF-8 sequence at the end of the last piece
    // Buffers reused from piece to piece: their content is overwritten by the next one, so a
    // receiver that keeps it must copy.
    QByteArray cleaned, inflated;

    // element state
    int depth = 0;
    // The kind of item being read. Items open at depth 2 only, directly below the root.
    enum class In { none, channel, programme } in = In::none;
    int itemDepth = 0;
    Field field = Field::none;
    int fieldDepth = 0;
    bool episodeOnscreen = false;
    bool inRating = false;
    // Filled by onText up to cap bytes; the rest of a longer text is dropped as it arrives, which
    // bounds the memory a field can take.
    std::string text; // the field being read
    size_t cap = 0;
    // the item being read
    std::string channelAttr, idAttr, icon;
    // A time that is missing or unreadable stays empty. Without a start the programme is dropped,
    // without a stop it is still delivered.
    std::optional<qint64> start, stop;
    std::string title, subTitle, desc, episode, episodeNs, rating;
    // Up to 8 different names joined by \x1F, without one at either end.
    std::string categories;
    int categoryCount = 0;
    QByteArrayList names;

    // The parser keeps this as its user data, so the object must stay at its address; the reader
    // holds it through a unique_ptr.
    Impl(XmltvSink& s, Limits l)
        : sink(s)
        , limits(l) {
        parser = XML_ParserCreate(nullptr); // the file's own declaration names its encoding
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &Impl::onStart, &Impl::onEnd);
        XML_SetCharacterDataHandler(parser, &Impl::onText);
    }
    ~Impl() {
        XML_ParserFree(parser);
        if (zOpen) inflateEnd(&z);
    }

    static void onStart(void* p, const XML_Char* name, const XML_Char** atts) {
        static_cast<Impl*>(p)->start_(name, atts);
    }
    static void onEnd(void* p, const XML_Char* name) {
        static_cast<Impl*>(p)->end_(name);
    }
    static void onText(void* p, const XML_Char* s, int len) {
        Impl* d = static_cast<Impl*>(p);
        // expat may split one text over several calls, so the pieces are appended. Text outside a
        // wanted field is ignored.
        if (d->field == Field::none || d->text.size() >= d->cap) return;
        d->text.append(s, std::min(size_t(len), d->cap - d->text.size()));
    }

    // The depth is remembered so that end_ can tell the field's own end tag from that of an
    // element nested in it.
    void beginField(Field f, qsizetype units) {
        field = f;
        fieldDepth = depth;
        text.clear();
        cap = capOf(units);
    }

    // Called with depth still at the parent; it is raised first, so the root is 1, items are 2 and
    // their children 3. end_ lowers it last, so both see the same depth for one element.
    void start_(const XML_Char* name, const XML_Char** atts) {
        ++depth;
        if (depth == 1) {
            sawGuide = sawGuide || is(name, "tv");
            return;
        }
        if (in == In::none) {
            // Whatever lies below an unknown child of the root is passed over, even if it is named
            // like an item.
            if (depth != 2) return;
            if (is(name, "programme")) {
                in = In::programme;
                itemDepth = depth;
                channelAttr.clear();
                start.reset();
                stop.reset();
                for (const XML_Char** a = atts; *a; a += 2) {
                    if (is(a[0], "start")) start = parseTime(QByteArrayView(a[1]));
                    else if (is(a[0], "stop")) stop = parseTime(QByteArrayView(a[1]));
                    else if (is(a[0], "channel")) channelAttr = a[1];
                }
                // keepFirst leaves a filled string alone, so anything not cleared here would carry
                // over from the previous programme.
                title.clear(), subTitle.clear(), desc.clear(), episode.clear(), episodeNs.clear();
                rating.clear(), icon.clear(), categories.clear();
                categoryCount = 0;
            } else if (is(name, "channel")) {
                in = In::channel;
                itemDepth = depth;
                const char* id = attr(atts, "id");
                // Without an id the channel is read to its end, and emitChannel then drops it.
                idAttr = id ? id : "";
                icon.clear();
                names.clear();
            }
            return;
        }
        // Markup inside a field opens no field of its own; its text still joins the field's text.
        if (field != Field::none) return;
        if (in == In::channel && depth == itemDepth + 1) {
            if (is(name, "display-name")) beginField(Field::displayName, fieldlimits::name);
            else if (is(name, "icon")) takeIcon(atts);
            return;
        }
        if (in != In::programme) return;
        if (depth == itemDepth + 1) {
            // Set anew at each direct child, so a "value" counts below "rating" but not below a
            // sibling such as "star-rating".
            inRating = is(name, "rating");
            if (is(name, "title")) beginField(Field::title, fieldlimits::text);
            else if (is(name, "sub-title")) beginField(Field::subTitle, fieldlimits::text);
            else if (is(name, "desc")) beginField(Field::desc, fieldlimits::text);
            else if (is(name, "category")) beginField(Field::category, fieldlimits::name);
            else if (is(name, "episode-num")) {
                const char* sys = attr(atts, "system");
                // Noted at the start tag because the end tag carries no attributes. Any system but
                // xmltv_ns, or none, counts as text to show unchanged.
                episodeOnscreen = !sys || !is(sys, "xmltv_ns");
                beginField(Field::episode, fieldlimits::name);
            } else if (is(name, "icon")) takeIcon(atts);
        } else if (depth == itemDepth + 2 && inRating && is(name, "value")) {
            beginField(Field::ratingValue, fieldlimits::name);
        }
    }

    void takeIcon(const XML_Char** atts) {
        const char* src = attr(atts, "src");
        // The first icon that fits is kept. An overlong address is left out, not cut, since a cut
        // address would point elsewhere.
        if (src && icon.empty() && std::strlen(src) <= size_t(fieldlimits::address)) icon = src;
    }

    // The field's text, trimmed and cut to its limit (the input is well-formed UTF-8 by now, so a
    // text within the limit's bytes is kept as it is).
    QByteArray fieldText(qsizetype units) const {
        const QByteArrayView t = QByteArrayView(text.data(), qsizetype(text.size())).trimmed();
        if (!fieldlimits::mayExceed(t.size(), units)) return t.toByteArray();
        return fieldlimits::decodeClipped(t, units).toUtf8();
    }

    void end_(const XML_Char*) {
        // Runs before the item check and before depth is lowered; fieldDepth and itemDepth are
        // compared with the depth of the element being closed.
        if (field != Field::none && depth == fieldDepth) {
            // The first non-empty text wins, so a title repeated in other languages is ignored,
            // while a blank one leaves room for the next. Short texts are copied straight from the
            // buffer, without a QByteArray in between.
            const auto keepFirst = [this](std::string& into, qsizetype units) {
                if (!into.empty()) return;
                const QByteArrayView t = QByteArrayView(text.data(), qsizetype(text.size())).trimmed();
                if (!fieldlimits::mayExceed(t.size(), units)) {
                    into.assign(t.data(), size_t(t.size()));
                } else {
                    const QByteArray cut = fieldText(units);
                    into.assign(cut.constData(), size_t(cut.size()));
                }
            };
            switch (field) {
            case Field::title: keepFirst(title, fieldlimits::text); break;
            case Field::subTitle: keepFirst(subTitle, fieldlimits::text); break;
            case Field::desc: keepFirst(desc, fieldlimits::text); break;
            case Field::category:
                if (categoryCount < 8) {
                    const QByteArray t = fieldText(fieldlimits::name);
                    const std::string_view all(categories), one(t.constData(), size_t(t.size()));
                    bool seen = false;
                    // Compares whole names between separators, so that one name being part of
                    // another is no match. For "a\x1Fb": at 0 ends at 1, at 2 ends at 3, then at
                    // is 4 and the loop stops.
                    for (size_t at = 0; at <= all.size() && !seen;) {
                        const size_t sep = std::min(all.find('\x1F', at), all.size());
                        seen = all.substr(at, sep - at) == one;
                        at = sep + 1;
                    }
                    if (!t.isEmpty() && !seen) {
                        // The counter is raised in the test: the first category gets no separator,
                        // the later ones do.
                        if (categoryCount++) categories += '\x1F';
                        categories.append(one);
                    }
                }
                break;
            case Field::episode:
                // The two notations are kept apart, since the order in which they appear must not
                // decide which one is shown.
                keepFirst(episodeOnscreen ? episode : episodeNs, fieldlimits::name);
                break;
            case Field::ratingValue: keepFirst(rating, fieldlimits::name); break;
            case Field::displayName:
                // At most 8 names, in file order; unlike categories, repeated ones are kept.
                if (names.size() < 8) {
                    const QByteArray t = fieldText(fieldlimits::name);
                    if (!t.isEmpty()) names.append(t);
                }
                break;
            case Field::none: break;
            }
            field = Field::none;
        }
        if (in != In::none && depth == itemDepth) {
            // At the item's own end tag its fields are closed already, so the strings are
            // complete.
            if (in == In::programme) emitProgramme();
            else emitChannel();
            in = In::none;
        }
        --depth;
    }

    // No copy: the view holds until the string changes, which happens at the latest when the next
    // item of that kind starts.
    static QByteArrayView view(const std::string& s) {
        return QByteArrayView(s.data(), qsizetype(s.size()));
    }

    // xmltv_ns "season.episode.part", counted from 0: "S1 E5".
    static std::string fromNs(const std::string& ns) {
        const QList<QByteArray> parts = QByteArray::fromStdString(ns).split('.');
        // Reads one part and counts it from 1; nothing when it is absent, blank, negative or no
        // number. A total after a slash is dropped: "4/12" gives 5.
        const auto number = [&](int i) -> std::optional<int> {
            if (parts.size() <= i) return std::nullopt;
            bool ok = false;
            const int v = parts[i].split('/').first().trimmed().toInt(&ok);
            return ok && v >= 0 ? std::optional<int>(v + 1) : std::nullopt;
        };
        std::string out;
        // A missing part is left out: "0.4.0/1" gives "S1 E5", ".4." gives "E5", and a text
        // without either gives an empty string.
        if (const auto s = number(0)) out += "S" + std::to_string(*s);
        if (const auto e = number(1)) out += (out.empty() ? "E" : " E") + std::to_string(*e);
        return out;
    }

    void emitProgramme() {
        // An overlong channel id drops the programme instead of being cut, because a cut id would
        // no longer match its channel.
        if (!start || channelAttr.empty() || channelAttr.size() > size_t(fieldlimits::name)) return;
        XmltvProgramme p;
        p.channel = view(channelAttr);
        p.start = *start;
        p.stop = stop;
        p.title = view(title);
        p.subTitle = view(subTitle);
        p.description = view(desc);
        // The number meant for display goes first; the xmltv_ns one is converted only when there
        // is none.
        if (episode.empty() && !episodeNs.empty()) episode = fromNs(episodeNs);
        p.episode = view(episode);
        p.icon = view(icon);
        p.rating = view(rating);
        p.categories = view(categories);
        ++count;
        sink.programme(p);
    }

    void emitChannel() {
        // Same rule for the id as in emitProgramme. A channel without names is still delivered.
        if (idAttr.empty() || idAttr.size() > size_t(fieldlimits::name)) return;
        XmltvChannel c;
        c.id = view(idAttr);
        c.displayNames = names;
        c.icon = view(icon);
        sink.channel(c);
    }

    // --- input -----------------------------------------------------------------------------------

    void xml(const char* data, qsizetype size) {
        if (stopped || inputBroken || size <= 0) return;
        xmlIn += size;
        // Checked before the bytes go on, so the parser does not get more than the limit, however
        // far the input would inflate.
        if (xmlIn > limits.maxBytes) throw XtreamException(tooLargeMessage());
        // A ratio says little about a short text, so it counts from 1 MiB on. With a maxRatio of
        // 100, 20000 compressed bytes may give 2000000 bytes of XML.
        if (mode == Mode::gzip && xmlIn > (1 << 20) && xmlIn > limits.maxRatio * std::max<qint64>(compressedIn, 1))
            throw XtreamException(tooLargeMessage());
        if (!encodingChecked) {
            // the declaration may come in several pieces: wait for its end
            prolog.append(data, size);
            // Waits while the start is "<?xml", or still could become it, as "<?x" could. Anything
            // else goes on at once.
            const bool declared = prolog.startsWith("<?xml") || (prolog.size() < 5 && QByteArray("<?xml").startsWith(prolog));
            // A declaration without an end in 512 bytes is not waited for any longer.
            if (declared && !prolog.contains("?>") && prolog.size() < 512) return;
            // Must be set before xml() calls itself below, or the bytes would be held back again.
            encodingChecked = true;
            checkEncoding(prolog);
            const QByteArray all = std::exchange(prolog, QByteArray());
            // The held bytes were counted when they came and are counted again by the call below:
            // pieces of 3 and 60 bytes make 63, back to 0, then 63.
            xmlIn -= all.size();
            xml(all.constData(), all.size());
            return;
        }
        // With a carry the piece begins in the middle of a character, so it has to go through
        // clean() even if it looks well-formed by itself.
        if (cleanUtf8 && !(carry.isEmpty() && isClean(data, size))) {
            clean(data, size);
            deliver(cleaned.constData(), cleaned.size());
        } else {
            deliver(data, size);
        }
    }

    void deliver(const char* data, qsizetype size) {
        // readFile sets out to its queue; with feed() it is empty and the XML is parsed right here
        // on the caller's thread.
        if (out) out(data, size);
        else parse(data, size, false);
    }

    void parse(const char* data, qsizetype size, bool last) {
        // After a fault expat must not be given more, and that includes the closing call with last
        // set.
        if (stopped) return;
        if (XML_Parse(parser, data, int(size), last) == XML_STATUS_ERROR) {
            // What was read before the fault stands; a file that never began a guide is none.
            stopped = true;
            if (!sawGuide) throw XtreamException(notGuideMessage());
        }
    }

    // Whether the piece is well-formed UTF-8 ending on a whole character, without the control
    // characters XML forbids: then it goes to expat as it is.
    static bool isClean(const char* data, qsizetype size) {
        // A false result is no error: the piece then takes the slower way through clean(), which
        // also handles a character cut off at its end.
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        const auto* end = p + size;
        while (p < end) {
            // 16 bytes at a time while they are ASCII without control characters
            while (p + 16 <= end) {
                quint64 w0, w1;
                // memcpy because the bytes need not be aligned for a 64-bit read.
                std::memcpy(&w0, p, 8);
                std::memcpy(&w1, p + 8, 8);
                const quint64 high = (w0 | w1) & 0x8080808080808080ull;
                // Finds bytes below 0x20: subtracting 0x20 sets their top bit, as 0x0A becomes
                // 0xEA while 0x41 becomes 0x21. Line ends stop the fast loop too; the code below
                // passes them singly and returns to it.
                const quint64 low = ((w0 - 0x2020202020202020ull) & ~w0) | ((w1 - 0x2020202020202020ull) & ~w1);
                if (high | (low & 0x8080808080808080ull)) break;
                p += 16;
            }
            if (p == end) break;
            const unsigned char b = *p;
            if (b < 0x80) {
                if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
                ++p;
                continue;
            }
            // Lead bytes start at 0xC2, since 0xC0 and 0xC1 could only begin overlong forms.
            if (b >= 0xC2 && b < 0xE0) { // two bytes, the common case of Turkish letters
                if (end - p < 2 || (p[1] & 0xC0) != 0x80) return false;
                p += 2;
                continue;
            }
            const int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 0;
            if (len == 0 || b > 0xF4 || end - p < len) return false;
            for (int i = 1; i < len; ++i)
                if ((p[i] & 0xC0) != 0x80) return false;
            // Second bytes that continuation alone does not rule out: overlong forms (E0, F0),
            // surrogates (ED), values above U+10FFFF (F4), and U+FFFE and U+FFFF, which XML
            // forbids.
            if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] >= 0xA0) || (b == 0xF0 && p[1] < 0x90) ||
                (b == 0xF4 && p[1] >= 0x90) || (b == 0xEF && p[1] == 0xBF && p[2] >= 0xBE))
                return false;
            p += len;
        }
        return true;
    }

    // UTF-8 with malformed sequences as U+FFFD and the control characters XML forbids as blanks;
    // an incomplete sequence at the end waits for the next piece.
    void clean(const char* data, qsizetype size) {
        cleaned.resize(0);
        // An estimate: a replaced byte grows to three, and append enlarges the buffer when that is
        // not enough.
        cleaned.reserve(carry.size() + size + size / 8 + 16);
        QByteArrayView in(data, size);
        QByteArray joined;
        if (!carry.isEmpty()) {
            // Puts a cut character together again: with C5 at the end of one piece and 9F at the
            // start of the next, both are read here as one letter. joined has to outlive the loop,
            // which reads from it.
            joined = carry + in.toByteArray();
            in = joined;
            carry.clear();
        }
        const auto* p = reinterpret_cast<const unsigned char*>(in.data());
        const auto* end = p + in.size();
        while (p < end) {
            // Printable ASCII is gathered into a run and appended in one go, eight bytes at a time
            // where possible.
            const unsigned char* run = p;
            while (p + 8 <= end) {
                quint64 w;
                std::memcpy(&w, p, 8);
                // no byte ≥ 0x80 and none below 0x20
                if ((w & 0x8080808080808080ull) || ((w - 0x2020202020202020ull) & ~w & 0x8080808080808080ull)) break;
                p += 8;
            }
            while (p < end && *p >= 0x20 && *p < 0x80)
                ++p;
            cleaned.append(reinterpret_cast<const char*>(run), p - run);
            if (p == end) break;
            const unsigned char b = *p;
            if (b < 0x20) {
                cleaned.append(b == '\t' || b == '\n' || b == '\r' ? char(b) : ' ');
                ++p;
                continue;
            }
            const int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
            if (len == 0 || b > 0xF4) {
                cleaned.append("\xEF\xBF\xBD");
                ++p;
                continue;
            }
            if (end - p < len) {
                // maybe completed by the next piece
                bool prefixOk = true;
                // Held back only while the bytes present fit a longer character; otherwise the
                // lead byte is replaced below like any malformed one.
                for (qsizetype i = 1; i < end - p; ++i)
                    prefixOk = prefixOk && (p[i] & 0xC0) == 0x80;
                if (prefixOk) {
                    carry = QByteArray(reinterpret_cast<const char*>(p), end - p);
                    break;
                }
            }
            // These rules must match isClean(): if they differed, the same bytes would be treated
            // differently depending on the piece they fell into.
            const auto valid = [&] {
                if (end - p < len) return false;
                for (int i = 1; i < len; ++i)
                    if ((p[i] & 0xC0) != 0x80) return false;
                if (len == 3 && b == 0xE0 && p[1] < 0xA0) return false;
                if (len == 3 && b == 0xED && p[1] >= 0xA0) return false; // surrogates
                if (len == 4 && b == 0xF0 && p[1] < 0x90) return false;
                if (len == 4 && b == 0xF4 && p[1] >= 0x90) return false;
                if (len == 3 && b == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return false; // U+FFFE/F
                return true;
            }();
            if (valid) {
                cleaned.append(reinterpret_cast<const char*>(p), len);
                p += len;
            } else {
                cleaned.append("\xEF\xBF\xBD");
                // Steps over the lead byte only, so that a good character after it survives: C5 41
                // becomes U+FFFD and "A".
                ++p;
            }
        }
    }

    void inflateSome(QByteArrayView bytes) {
        // Counted before inflating, because the ratio check in xml() compares with it.
        compressedIn += bytes.size();
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z.avail_in = uInt(bytes.size());
        inflated.resize(256 * 1024);
        while (z.avail_in > 0 && !stopped && !inputBroken) {
            z.next_out = reinterpret_cast<Bytef*>(inflated.data());
            z.avail_out = uInt(inflated.size());
            const int r = inflate(&z, Z_NO_FLUSH);
            // Passed on before the result is looked at: bytes produced ahead of the end or of a
            // fault still belong to the guide.
            xml(inflated.constData(), inflated.size() - qsizetype(z.avail_out));
            if (r == Z_STREAM_END) {
                // When a member ends exactly with the piece, no reset is done yet; the next call
                // gets Z_STREAM_END again, now with input left, and resets then.
                if (z.avail_in == 0) break;
                inflateReset(&z); // another member follows
            } else if (r != Z_OK) {
                // No progress for want of input is no damage; the next piece continues the stream.
                if (r == Z_BUF_ERROR && z.avail_in == 0) break;
                if (xmlIn == 0) throw XtreamException(notGuideMessage());
                inputBroken = true; // a damaged tail: what was read stands
            }
        }
    }

    void decideMode() {
        const auto* b = reinterpret_cast<const unsigned char*>(head.constData());
        // The two bytes that open every gzip stream. input() calls this with at least two bytes in
        // head.
        if (b[0] == 0x1F && b[1] == 0x8B) {
            mode = Mode::gzip;
            // Adding 16 makes zlib expect a gzip header and trailer; MAX_WBITS allows the largest
            // window.
            if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) throw XtreamException(notGuideMessage());
            zOpen = true;
        } else {
            mode = Mode::plain;
        }
    }

    // The declaration's encoding, looked for in the first bytes of the XML.
    void checkEncoding(QByteArrayView first) {
        const QByteArray lower = first.first(std::min<qsizetype>(first.size(), 200)).toByteArray().toLower();
        const qsizetype at = lower.indexOf("encoding=");
        // Without a declared encoding XML is UTF-8, so cleaning stays on.
        if (!lower.startsWith("<?xml") || at < 0 || lower.indexOf("?>") < at) return;
        // Skips the nine characters of "encoding=" and the quote: from encoding="UTF-8" this takes
        // "utf-8".
        const QByteArray enc = lower.mid(at + 10, 5);
        // In another encoding the high bytes are no UTF-8 and cleaning would replace them, so the
        // bytes go to expat unchanged.
        cleanUtf8 = enc.startsWith("utf-8") || enc.startsWith("utf8");
    }
    bool encodingChecked = false;
    QByteArray prolog; // the first bytes, until the declaration is complete

    // The input's last bytes held back (the first bytes, the declaration, a cut character).
    void flushInput();

    void input(QByteArrayView bytes) {
        if (mode == Mode::unknown) {
            head.append(bytes);
            // The first piece may be a single byte, too little to recognise gzip; it waits in head
            // for the next.
            if (head.size() < 2) return;
            decideMode();
            const QByteArray first = std::exchange(head, QByteArray());
            route(first);
            return;
        }
        route(bytes);
    }
    void route(QByteArrayView bytes) {
        if (mode == Mode::gzip) {
            inflateSome(bytes);
        } else {
            // Plain input counts as raw bytes as well, though the ratio is checked for gzip only.
            compressedIn += bytes.size();
            xml(bytes.data(), bytes.size());
        }
    }
};

XmltvReader::XmltvReader(XmltvSink& sink, Limits limits)
    : d(std::make_unique<Impl>(sink, limits)) {}
XmltvReader::~XmltvReader() = default;

// Pieces may be cut anywhere, even inside a character or the declaration. Parsing happens within
// the call, so its exceptions and those of the sink come out here; finish() must follow the last
// piece.
void XmltvReader::feed(QByteArrayView bytes) {
    if (bytes.isEmpty()) return;
    d->input(bytes);
}

void XmltvReader::finish() {
    d->flushInput();
    // The closing call makes expat report elements left open; for a guide cut short that is a
    // fault after "tv", so what was read stands.
    d->parse(nullptr, 0, true);
    // Catches well-formed XML with another root, which raises no fault in parse().
    if (!d->sawGuide) throw XtreamException(notGuideMessage());
}

void XmltvReader::Impl::flushInput() {
    Impl* d = this;
    // Order matters: head feeds the declaration check, and that feeds the cleaning, which may
    // leave a carry. Here head holds a single byte, which cannot be gzip.
    if (d->mode == Impl::Mode::unknown && !d->head.isEmpty()) {
        d->mode = Impl::Mode::plain;
        d->route(std::exchange(d->head, QByteArray()));
    }
    if (!d->encodingChecked && !d->prolog.isEmpty()) {
        d->encodingChecked = true;
        const QByteArray all = std::exchange(d->prolog, QByteArray());
        d->xmlIn -= all.size();
        d->xml(all.constData(), all.size());
    }
    // A character cut off by the end of the input becomes one U+FFFD. It goes straight to
    // deliver(), as its bytes were counted when they came.
    if (!d->carry.isEmpty()) {
        d->cleaned = "\xEF\xBF\xBD";
        d->carry.clear();
        d->deliver(d->cleaned.constData(), d->cleaned.size());
    }
}

void XmltvReader::readFile(const QString& path, XmltvSink& sink, Limits limits) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw XtreamException(notGuideMessage());
    XmltvReader reader(sink, limits);
    Impl& d = *reader.d;
    // Two threads: this one parses and feeds the sink, a helper reads, inflates and checks the bytes
    // (a fifth of the work), a few pieces ahead.
    std::mutex lock;
    // Serves both waits: the helper's for room in the queue and the parser's for a piece or the
    // end.
    std::condition_variable changed;
    std::deque<QByteArray> pieces;
    bool inputDone = false, abandoned = false;
    std::exception_ptr inputFailure;
    // Set before the helper starts, as it calls this. The piece is copied because data points into
    // a buffer that the helper soon overwrites.
    d.out = [&](const char* data, qsizetype size) {
        QByteArray piece(data, size);
        std::unique_lock<std::mutex> hold(lock);
        // Four waiting pieces stop the helper, which bounds the memory when parsing is slower.
        // abandoned has to end the wait too, or the join in stopInput would hang.
        changed.wait(hold, [&] { return pieces.size() < 4 || abandoned; });
        if (abandoned) return;
        pieces.push_back(std::move(piece));
        changed.notify_all();
    };
    std::thread input([&] {
        try {
            QByteArray buffer(1 << 20, Qt::Uninitialized);
            for (;;) {
                {
                    std::lock_guard<std::mutex> hold(lock);
                    if (abandoned) break;
                }
                const qint64 n = file.read(buffer.data(), buffer.size());
                if (n <= 0) break;
                d.input(QByteArrayView(buffer.constData(), n));
            }
            d.flushInput();
        } catch (...) {
            std::lock_guard<std::mutex> hold(lock);
            // An exception leaving a thread's function would end the program, so it is kept and
            // thrown again on the calling thread.
            inputFailure = std::current_exception();
        }
        std::lock_guard<std::mutex> hold(lock);
        // Set after a failure as well; otherwise the parsing side would wait for ever.
        inputDone = true;
        changed.notify_all();
    });
    // The helper uses this function's locals by reference, so it must have ended before an
    // exception unwinds them.
    const auto stopInput = [&] {
        {
            std::lock_guard<std::mutex> hold(lock);
            abandoned = true;
            changed.notify_all();
        }
        input.join();
    };
    try {
        for (;;) {
            QByteArray piece;
            {
                std::unique_lock<std::mutex> hold(lock);
                changed.wait(hold, [&] { return !pieces.empty() || inputDone; });
                // The wait ended without a piece, so the input is done; pieces still queued at
                // that point are parsed first.
                if (pieces.empty()) break;
                piece = std::move(pieces.front());
                pieces.pop_front();
                changed.notify_all();
            }
            // Runs without the lock, so that the helper can prepare further pieces meanwhile.
            d.parse(piece.constData(), piece.size(), false);
        }
    } catch (...) {
        stopInput();
        throw;
    }
    // After the join inputFailure can be read without the lock. A failure of the input goes before
    // the closing call; items parsed until then have already reached the sink.
    input.join();
    if (inputFailure) std::rethrow_exception(inputFailure);
    d.parse(nullptr, 0, true);
    if (!d.sawGuide) throw XtreamException(notGuideMessage());
}

qint64 XmltvReader::xmlBytes() const {
    return d->xmlIn;
}
// Programmes dropped for want of a start or a usable channel id are not in this number.
qint64 XmltvReader::programmes() const {
    return d->count;
}

} // namespace velmor
