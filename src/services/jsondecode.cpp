#include "jsondecode.h"

#include "errors.h"
#include "httpfetch.h"

#include <cstring>

namespace velmor {

namespace {

constexpr size_t windowBytes = 512 * 1024;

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
    if (parser
            .parse_into_document(*doc, reinterpret_cast<const uint8_t*>(body.constData()),
                                 size_t(body.size()), false)
            .get(root) != simdjson::SUCCESS)
        throwInvalid();
    return JsonValue(std::shared_ptr<const simdjson::dom::document>(std::move(doc)), root);
}

JsonDecode::ListShape JsonDecode::forEachElement(QByteArray& body,
                                                 const std::function<void(simdjson::dom::element)>& each) {
    repairUtf8(body);
    ensurePadding(body);
    const size_t n = size_t(body.size());
    size_t pos = 0;
    while (pos < n && isWs(body.at(qsizetype(pos))))
        ++pos;
    if (pos == n) throwInvalid();
    if (body.at(qsizetype(pos)) != '[') {
        const JsonValue v = parse(body);
        return v["user_info"].isObject() ? ListShape::refused : ListShape::other;
    }

    char* d = body.data();
    simdjson::dom::parser parser;
    // Parses the elements between the delimiters at a and b (the array's brackets or its commas) by
    // turning the delimiters into brackets for the moment.
    const auto flush = [&](size_t a, size_t b) {
        const char ca = d[a], cb = d[b];
        d[a] = '[';
        d[b] = ']';
        simdjson::dom::element window;
        const auto error =
            parser.parse(reinterpret_cast<const uint8_t*>(d + a), b - a + 1, false).get(window);
        d[a] = ca;
        d[b] = cb;
        if (error != simdjson::SUCCESS) throwInvalid();
        const simdjson::dom::array items = window.get_array().value_unsafe();
        for (simdjson::dom::element e : items)
            each(e);
    };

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
                flush(windowStart, pos);
                for (++pos; pos < n; ++pos)
                    if (!isWs(d[pos])) throwInvalid();
                return ListShape::array;
            }
        } else if (c == ',' && depth == 1 && pos - windowStart >= windowBytes) {
            flush(windowStart, pos);
            windowStart = pos;
        }
        ++pos;
    }
    throwInvalid(); // the array never closed
}

} // namespace velmor
