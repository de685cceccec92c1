// SPDX-License-Identifier: GPL-3.0-or-later
#include "jsonvalue.h"

#include "fieldlimits.h"

#include <charconv>
#include <cmath>

namespace velmor {

// Walks the members to the end instead of stopping at the first match, so for {"a":1,"a":2} the
// key a gives 2. The child takes doc_ along, which keeps the document alive for as long as the
// child is held.
JsonValue JsonValue::operator[](std::string_view key) const {
    if (!isObject()) return {};
    // The last of duplicate keys counts, as in JavaScript's JSON.parse.
    simdjson::dom::element child;
    // A flag of its own, because a member whose value is null is still found and must not come
    // back as missing.
    bool found = false;
    const simdjson::dom::object members = el_.get_object().value_unsafe();
    for (auto field : members)
        if (field.key == key) {
            child = field.value;
            found = true;
        }
    if (!found) return {};
    return JsonValue(doc_, child);
}

// Each element shares ownership of the document, so the list may outlive the array value it came
// from.
QList<JsonValue> JsonValue::elements() const {
    QList<JsonValue> out;
    if (!isArray()) return out;
    const simdjson::dom::array items = el_.get_array().value_unsafe();
    for (simdjson::dom::element e : items)
        out.push_back(JsonValue(doc_, e));
    return out;
}

QList<JsonValue> JsonValue::values() const {
    QList<JsonValue> out;
    if (!isObject()) return out;
    const simdjson::dom::object members = el_.get_object().value_unsafe();
    for (auto field : members)
        out.push_back(JsonValue(doc_, field.value));
    return out;
}

namespace json {

namespace {
// ASCII only; nonEmpty trims again as QString for the rest of Unicode.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The view points into scratch and holds only until scratch changes or goes away. The shortest
// form of a 64-bit integer or double is at most 24 characters, so buf cannot run out.
template <class T> std::string_view number(T n, std::string& scratch) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    scratch.assign(buf, r.ptr);
    return scratch;
}
} // namespace

std::string_view trimmed(std::string_view t) {
    while (!t.empty() && isSpace(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && isSpace(t.back()))
        t.remove_suffix(1);
    return t;
}

// Strings are views into the document, numbers and containers are written to scratch, and the rest
// are literals. A caller must therefore keep both the document and scratch while it uses the view.
std::string_view textForm(const simdjson::dom::element* v, std::string& scratch) {
    if (!v) return "null";
    switch (v->type()) {
    case simdjson::dom::element_type::STRING:
        return v->get_string().value_unsafe();
    case simdjson::dom::element_type::INT64:
        return number(v->get_int64().value_unsafe(), scratch);
    case simdjson::dom::element_type::UINT64:
        return number(v->get_uint64().value_unsafe(), scratch);
    case simdjson::dom::element_type::DOUBLE: {
        const double d = v->get_double().value_unsafe();
        // Negative zero compares equal to 0 as well and would otherwise come out as "-0".
        if (d == 0) return "0";
        // Plain decimals where JavaScript writes them so (100000.0 is "100000", not "1e+05"), so that
        // ids and times sent as decimals still read as integers.
        const double a = std::fabs(d);
        // For example 1700000000.0 becomes "1700000000", which readInt accepts; the shortest form
        // "1.7e+09" would be refused at the dot.
        if (a >= 1e-6 && a < 1e21) {
            char buf[64];
            const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
            scratch.assign(buf, r.ptr);
            return scratch;
        }
        return number(d, scratch);
    }
    case simdjson::dom::element_type::BOOL:
        return v->get_bool().value_unsafe() ? "true" : "false";
    case simdjson::dom::element_type::NULL_VALUE:
        return "null";
    case simdjson::dom::element_type::ARRAY:
    case simdjson::dom::element_type::OBJECT:
        scratch = simdjson::minify(*v);
        return scratch;
    }
    return "null";
}

// With null turned into "", the readers below find no digits or text in it and report the value as
// absent.
std::string_view textOrEmpty(const simdjson::dom::element* v, std::string& scratch) {
    if (!v || v->is_null()) return {};
    return textForm(v, scratch);
}

std::optional<qint64> readInt(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // The negative side reaches one further: 2^63 against 2^63 - 1.
    const quint64 limit = negative ? (quint64(1) << 63) : quint64(std::numeric_limits<qint64>::max());
    quint64 n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const quint64 d = quint64(c - '0');
        // Tested before multiplying, so n never wraps. With n = 922337203685477580 and the
        // positive limit, a last digit of 7 still fits and 8 is refused.
        if (n > (limit - d) / 10) return std::nullopt;
        n = n * 10 + d;
    }
    // Negated while unsigned: for n = 2^63 this gives the smallest qint64, whereas negating after
    // the conversion would overflow.
    return negative ? qint64(0 - n) : qint64(n);
}

std::optional<double> readReal(std::string_view text) {
    text = trimmed(text);
    // from_chars takes a leading minus but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double d = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), d);
    // The whole text must be used up, so "7.5/10" gives nothing. from_chars also reads "inf" and
    // "nan", which isfinite turns away.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

QString text(const simdjson::dom::element* v) {
    std::string scratch;
    return qs(textForm(v, scratch));
}

QString textOrEmptyQ(const simdjson::dom::element* v) {
    std::string scratch;
    return qs(textOrEmpty(v, scratch));
}

// The length is measured in bytes after trimming, and an address over the limit is dropped whole,
// not cut. A missing value reads as "" and fails the prefix test.
std::optional<QString> img(const simdjson::dom::element* v) {
    std::string scratch;
    const std::string_view t = trimmed(textOrEmpty(v, scratch));
    if (!t.starts_with("http") || qsizetype(t.size()) > fieldlimits::address) return std::nullopt;
    return qs(t);
}

std::optional<double> rating(const simdjson::dom::element* v) {
    std::string scratch;
    const auto r = readReal(textOrEmpty(v, scratch));
    if (r && *r > 0) return r;
    return std::nullopt;
}

std::optional<qint64> secs(const simdjson::dom::element* v) {
    std::string scratch;
    const auto n = readInt(textOrEmpty(v, scratch));
    if (n && *n > 0) return n;
    return std::nullopt;
}

std::optional<QString> nonEmpty(const simdjson::dom::element* v) {
    std::string scratch;
    const std::string_view t = textOrEmpty(v, scratch);
    // Unicode white space counts too, so trim as text.
    QString s = fieldlimits::decodeClipped(t, fieldlimits::text).trimmed();
    if (s.isEmpty()) return std::nullopt;
    return s;
}

QDateTime fromSecs(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

// Goes through secs, so 0 means no time, not 1970; "86400" gives 2 January 1970, 00:00 UTC.
std::optional<QDateTime> time(const simdjson::dom::element* v) {
    const auto s = secs(v);
    if (!s) return std::nullopt;
    return fromSecs(*s);
}

} // namespace json
} // namespace velmor
