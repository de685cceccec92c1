// SPDX-License-Identifier: GPL-3.0-or-later
#include "jsondecode.h"

#include "errors.h"
#include "httpfetch.h"
#include "pagerelease.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace velmor {

namespace {

constexpr size_t windowBytes = 128 * 1024;

bool isWs(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// simdjson refuses malformed UTF-8; the panel's text is read with replacement characters instead.
void repairUtf8(QByteArray& body) {
    if (simdjson::validate_utf8(body.constData(), size_t(body.size()))) return;
    body = QString::fromUtf8(body).toUtf8();
}

void ensurePadding(QByteArray& body) {
    if (body.capacity() - body.size() < HttpFetch::padding) body.reserve(body.size() + HttpFetch::padding);
}

// The faults simdjson reports for legal JSON it cannot hold: a lone surrogate escape, an integer
// beyond 64 bits, a number whose exponent is out of range. Anything else is a real fault.
bool repairable(simdjson::error_code e) {
    return e == simdjson::STRING_ERROR || e == simdjson::NUMBER_ERROR;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a \uXXXX escape at p (p[0] is the backslash), or -1.
int escapedUnit(const char* p, const char* end) {
    if (end - p < 6 || p[0] != '\\' || p[1] != 'u') return -1;
    int v = 0;
    for (int i = 2; i < 6; ++i) {
        const int h = hexValue(p[i]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Whether t follows the JSON number grammar; integral tells whether it has no fraction or exponent.
bool isJsonNumber(std::string_view t, bool& integral) {
    size_t i = 0;
    const auto digits = [&] {
        const size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > from;
    };
    if (i < t.size() && t[i] == '-') ++i;
    if (i < t.size() && t[i] == '0')
        ++i;
    else if (!digits())
        return false;
    integral = true;
    if (i < t.size() && t[i] == '.') {
        ++i;
        integral = false;
        if (!digits()) return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        integral = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == t.size();
}

// Whether simdjson keeps the number t (a valid JSON number) as a number.
bool numberFits(std::string_view t, bool integral) {
    if (integral) {
        const bool negative = t[0] == '-';
        const std::string_view mag = t.substr(negative ? 1 : 0);
        const std::string_view limit = negative ? "9223372036854775808" : "18446744073709551615";
        return mag.size() < limit.size() || (mag.size() == limit.size() && mag <= limit);
    }
    if (t.find_first_of("eE") == std::string_view::npos) return true; // no exponent, no overflow
    thread_local simdjson::dom::parser parser;
    thread_local std::string buf;
    buf.assign(t);
    buf.reserve(buf.size() + simdjson::SIMDJSON_PADDING);
    simdjson::dom::element e;
    return parser.parse(buf.data(), buf.size(), false).get(e) == simdjson::SUCCESS;
}

// A copy of the JSON text in that simdjson can read: number tokens that do not fit become strings
// of the same digits, lone surrogate escapes become U+FFFD. Real faults are kept, so they still fail.
void repairJson(const char* in, size_t n, std::string& out) {
    out.clear();
    out.reserve(n + n / 16 + simdjson::SIMDJSON_PADDING);
    const char* end = in + n;
    const char* p = in;
    while (p < end) {
        const char c = *p;
        if (c == '"') {
            out += c;
            ++p;
            while (p < end && *p != '"') {
                if (*p != '\\' || p + 1 >= end) {
                    out += *p++;
                    continue;
                }
                const int u = escapedUnit(p, end);
                if (u >= 0xD800 && u <= 0xDBFF) {
                    const int low = escapedUnit(p + 6, end);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        out.append(p, 12);
                        p += 12;
                    } else {
                        out += "\\uFFFD";
                        p += 6;
                    }
                } else if (u >= 0xDC00 && u <= 0xDFFF) {
                    out += "\\uFFFD";
                    p += 6;
                } else {
                    out.append(p, 2);
                    p += 2;
                }
            }
            if (p < end) out += *p++;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const char* q = p;
            while (q < end && isNumberChar(*q))
                ++q;
            const std::string_view token(p, size_t(q - p));
            bool integral = false;
            if (isJsonNumber(token, integral) && !numberFits(token, integral)) {
                out += '"';
                out += token;
                out += '"';
            } else {
                out += token;
            }
            p = q;
        } else {
            out += c;
            ++p;
        }
    }
    if (out.capacity() - out.size() < simdjson::SIMDJSON_PADDING)
        out.reserve(out.size() + simdjson::SIMDJSON_PADDING);
}

} // namespace

void JsonDecode::throwInvalid() {
    throw XtreamException(QStringLiteral("Sunucu geçersiz yanıt verdi"));
}

JsonValue JsonDecode::parse(QByteArray body) {
    repairUtf8(body);
    ensurePadding(body);
    simdjson::dom::parser parser;
    auto doc = std::make_shared<simdjson::dom::document>();
    simdjson::dom::element root;
    auto error = parser
                     .parse_into_document(*doc, reinterpret_cast<const uint8_t*>(body.constData()),
                                          size_t(body.size()), false)
                     .get(root);
    if (error && repairable(error)) {
        std::string repaired;
        repairJson(body.constData(), size_t(body.size()), repaired);
        error = parser
                    .parse_into_document(*doc, reinterpret_cast<const uint8_t*>(repaired.data()),
                                         repaired.size(), false)
                    .get(root);
    }
    if (error) throwInvalid();
    return JsonValue(std::shared_ptr<const simdjson::dom::document>(std::move(doc)), root);
}

JsonDecode::ListShape JsonDecode::scanList(QByteArray& body,
                                           const std::function<void(size_t, size_t)>& onWindow) {
    // The body was padded by the caller; malformed UTF-8 does not disturb the scan, which reads
    // only ASCII marks.
    const size_t n = size_t(body.size());
    const char* d = body.constData();
    size_t pos = 0;
    while (pos < n && isWs(d[pos]))
        ++pos;
    if (pos == n) throwInvalid();
    if (d[pos] != '[') {
        const JsonValue v = parse(body);
        return v["user_info"].isObject() ? ListShape::refused : ListShape::other;
    }

    size_t windowStart = pos;
    int depth = 1;
    ++pos;
    while (pos < n) {
        const char c = d[pos];
        if (c == '"') {
            // Skip the string: find the closing quote that is not escaped.
            size_t q = pos + 1;
            for (;;) {
                const void* hit = std::memchr(d + q, '"', n - q);
                if (!hit) throwInvalid();
                const size_t k = size_t(static_cast<const char*>(hit) - d);
                size_t b = k;
                while (b > pos && d[b - 1] == '\\')
                    --b;
                if ((k - b) % 2 == 0) {
                    pos = k;
                    break;
                }
                q = k + 1;
            }
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0) {
                if (c != ']') throwInvalid();
                onWindow(windowStart, pos);
                for (++pos; pos < n; ++pos)
                    if (!isWs(d[pos])) throwInvalid();
                return ListShape::array;
            }
        } else if (c == ',' && depth == 1 && pos - windowStart >= windowBytes) {
            onWindow(windowStart, pos);
            windowStart = pos;
        }
        ++pos;
    }
    throwInvalid(); // the array never closed
}

namespace {

// Parses the elements between the delimiters at a and b (the array's brackets or its commas) from a
// private copy that turns them into brackets; malformed UTF-8 in it is replaced when the body may
// hold some.
simdjson::dom::array parseWindow(simdjson::dom::parser& parser, std::string& scratch, const char* d, size_t a,
                                 size_t b, bool mayBeInvalid) {
    scratch.resize(b - a + 1 + simdjson::SIMDJSON_PADDING);
    scratch[0] = '[';
    std::memcpy(scratch.data() + 1, d + a + 1, b - a - 1);
    scratch[b - a] = ']';
    size_t length = b - a + 1;
    if (mayBeInvalid && !simdjson::validate_utf8(scratch.data(), length)) {
        const QByteArray text = QString::fromUtf8(scratch.data(), qsizetype(length)).toUtf8();
        length = size_t(text.size());
        scratch.assign(text.constData(), length);
        scratch.resize(length + simdjson::SIMDJSON_PADDING);
    }
    simdjson::dom::element window;
    auto error = parser.parse(reinterpret_cast<const uint8_t*>(scratch.data()), length, false).get(window);
    if (error && repairable(error)) {
        // The document holds its own copy of the strings, so the repaired text may go after parsing.
        thread_local std::string repaired;
        repairJson(scratch.data(), length, repaired);
        error = parser.parse(reinterpret_cast<const uint8_t*>(repaired.data()), repaired.size(), false)
                    .get(window);
    }
    if (error) JsonDecode::throwInvalid();
    return window.get_array().value_unsafe();
}

// Longest string a huge window keeps whole (raw bytes, escapes included). Every field the records
// keep is cut far shorter after decoding (names at 2 048, descriptions at 65 536 characters), so
// the cut changes nothing they hold; it spares parsing, copying and repairing megabytes of one value.
constexpr size_t keptStringBytes = 512 * 1024;

// Shortens the strings of (a, b) that are longer than keptStringBytes, in the body itself: what
// follows moves left, and the bytes freed before b become spaces. An escape begun before the cut is
// kept whole. Returns where the elements now end (b when nothing was cut).
size_t shortenLongStrings(char* d, size_t a, size_t b) {
    size_t r = a + 1, w = a + 1;
    while (r < b) {
        const char c = d[r++];
        d[w++] = c;
        if (c != '"') continue;
        size_t kept = 0;
        bool keeping = true;
        int escape = 0; // 0: none; -1: after a backslash; 1..4: hex digits of \u still to come
        while (r < b) {
            const char s = d[r++];
            if (escape == 0 && s == '"') {
                d[w++] = s;
                break;
            }
            if (keeping && escape == 0 && kept >= keptStringBytes) keeping = false;
            if (keeping) {
                d[w++] = s;
                ++kept;
            }
            if (escape == 0)
                escape = s == '\\' ? -1 : 0;
            else if (escape == -1)
                escape = s == 'u' ? 4 : 0;
            else
                --escape;
        }
    }
    std::memset(d + w, ' ', b - w);
    return w;
}

// A huge window read in the body itself, the delimiters turned into brackets for the parse and back
// after: no copy as large as it. Only when no other parse reads these bytes.
simdjson::dom::array parseHugeWindow(simdjson::dom::parser& parser, std::string& scratch, char* d, size_t a,
                                     size_t b, bool mayBeInvalid) {
    const size_t end = shortenLongStrings(d, a, b); // d[end] is the delimiter or a freed byte
    if (mayBeInvalid && !simdjson::validate_utf8(d + a + 1, end - a - 1))
        return parseWindow(parser, scratch, d, a, end, true); // what is left is mostly small enough to copy
    const char first = d[a], last = d[end];
    d[a] = '[';
    d[end] = ']';
    simdjson::dom::element window;
    // the body keeps its padding behind its end, and every byte after end up to there is readable
    const auto error = parser.parse(reinterpret_cast<const uint8_t*>(d + a), end - a + 1, false).get(window);
    d[a] = first;
    d[end] = last;
    if (error) return parseWindow(parser, scratch, d, a, end, false); // repairs and reports as usual
    return window.get_array().value_unsafe();
}

// Windows of more than this are huge: read in place and with their long strings shortened.
constexpr size_t hugeWindowBytes = 8 * windowBytes;

QThreadPool& decodePool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
        return p;
    }();
    return *pool;
}

} // namespace

size_t JsonDecode::maxWindows(qsizetype bodySize) {
    return size_t(bodySize) / windowBytes + 2;
}

JsonDecode::ListShape JsonDecode::readList(QByteArray& body,
                                           const std::function<void(size_t, simdjson::dom::array)>& each) {
    // Malformed UTF-8 is replaced window by window, not in a copy of the whole body (the scan
    // itself reads only ASCII marks, which malformed bytes never are).
    const bool valid = simdjson::validate_utf8(body.constData(), size_t(body.size()));
    ensurePadding(body);
    char* d = body.data(); // our own copy from here on
    size_t count = 0;
    if (body.size() <= 2 * backgroundThreshold) return readInOrder(body, valid, each);
    // Windows are read on the pool while the scan goes on; each one's input pages are released once
    // it is read, so the body shrinks while the records grow.
    std::vector<std::exception_ptr> errors(maxWindows(body.size()));
    QSemaphore finished;
    int waited = 0;
    std::exception_ptr scanError;
    ListShape shape = ListShape::other;
    const std::atomic<bool>* stop = decodestop::current; // the pool threads see it through here
    // Reads window i from [a, b]; inPlace only while no other read runs.
    const auto read = [&](size_t i, size_t a, size_t b, bool inPlace) {
        thread_local simdjson::dom::parser parser;
        thread_local std::string scratch;
        try {
            if (decodestop::requested(stop)) throw decodestop::Abandoned{};
            each(i, inPlace ? parseHugeWindow(parser, scratch, d, a, b, !valid)
                            : parseWindow(parser, scratch, d, a, b, !valid));
        } catch (...) {
            errors[i] = std::current_exception();
        }
        releasePages(d + a + 1, d + b);
        finished.release();
    };
    try {
        shape = scanList(body, [&](size_t a, size_t b) {
            decodestop::check();
            const size_t i = count++;
            if (b - a > hugeWindowBytes) {
                // One huge element: read here in the body itself once the windows before it are
                // done (they share its first delimiter), instead of in a copy as large as it.
                finished.acquire(int(i) - waited);
                waited = int(i);
                read(i, a, b, true);
                return;
            }
            decodePool().start([&read, i, a, b] { read(i, a, b, false); });
        });
    } catch (...) {
        scanError = std::current_exception();
    }
    finished.acquire(int(count) - waited); // the tasks use body and each
    if (scanError) std::rethrow_exception(scanError);
    for (const auto& e : errors)
        if (e) std::rethrow_exception(e);
    return shape;
}

JsonDecode::ListShape JsonDecode::readInOrder(QByteArray& body, bool valid,
                                              const std::function<void(size_t, simdjson::dom::array)>& each) {
    char* d = body.data();
    size_t count = 0;
    simdjson::dom::parser parser;
    std::string scratch;
    return scanList(body, [&](size_t a, size_t b) {
        decodestop::check();
        each(count++, b - a > hugeWindowBytes ? parseHugeWindow(parser, scratch, d, a, b, !valid)
                                              : parseWindow(parser, scratch, d, a, b, !valid));
    });
}

JsonDecode::ListShape JsonDecode::forEachElement(QByteArray& body,
                                                 const std::function<void(simdjson::dom::element)>& each) {
    const bool valid = simdjson::validate_utf8(body.constData(), size_t(body.size()));
    ensurePadding(body);
    return readInOrder(body, valid, [&](size_t, simdjson::dom::array items) {
        for (simdjson::dom::element e : items)
            each(e);
    });
}

} // namespace velmor
