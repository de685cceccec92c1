// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <simdjson.h>
#include <string>
#include <string_view>

namespace velmor {

// One value of a decoded panel answer. Copies share the document; a default value is "missing".
class JsonValue {
public:
    JsonValue() = default;
    JsonValue(std::shared_ptr<const simdjson::dom::document> doc, simdjson::dom::element el)
        : doc_(std::move(doc))
        , el_(el)
        , present_(true) {}

    bool isMissing() const { return !present_; }
    bool isNull() const { return present_ && el_.is_null(); }
    bool isObject() const { return present_ && el_.is_object(); }
    bool isArray() const { return present_ && el_.is_array(); }
    bool isString() const { return present_ && el_.is_string(); }

    // The member of an object; missing when this is not an object or has no such key.
    JsonValue operator[](std::string_view key) const;
    // The elements of an array; empty for anything else.
    QList<JsonValue> elements() const;
    // The member values of an object in document order; empty for anything else.
    QList<JsonValue> values() const;
    // nullptr when missing, for the readers below.
    const simdjson::dom::element* raw() const { return present_ ? &el_ : nullptr; }

private:
    std::shared_ptr<const simdjson::dom::document> doc_;
    simdjson::dom::element el_;
    bool present_ = false;
};

// The lenient readers of panel values. A null pointer stands for a missing value. Views returned
// point into the document or into the caller's scratch string.
namespace json {

// The value written as text: a string unchanged, a number in decimal, true/false, null as "null".
std::string_view textForm(const simdjson::dom::element* v, std::string& scratch);
// As textForm, but "" for a missing or null value.
std::string_view textOrEmpty(const simdjson::dom::element* v, std::string& scratch);
// Surrounding white space ignored, an optional sign, decimal digits only.
std::optional<qint64> readInt(std::string_view text);
std::optional<double> readReal(std::string_view text);
std::string_view trimmed(std::string_view text);

inline QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
QString text(const simdjson::dom::element* v);
QString textOrEmptyQ(const simdjson::dom::element* v);

// Address kept when it begins with "http", trimmed.
std::optional<QString> img(const simdjson::dom::element* v);
// A real number greater than 0.
std::optional<double> rating(const simdjson::dom::element* v);
// Whole seconds greater than 0.
std::optional<qint64> secs(const simdjson::dom::element* v);
// Trimmed text, absent when empty.
std::optional<QString> nonEmpty(const simdjson::dom::element* v);
// Seconds since 1970 (UTC) when greater than 0.
std::optional<QDateTime> time(const simdjson::dom::element* v);
QDateTime fromSecs(qint64 secs);

// Picks the members named in keys from an object in one pass (a repeated key: the last wins).
// Returns false when v is not an object.
template <size_t N> struct Fields {
    std::array<simdjson::dom::element, N> value;
    std::array<bool, N> has{};
    const simdjson::dom::element* operator[](size_t i) const { return has[i] ? &value[i] : nullptr; }
};
template <size_t N>
bool pick(simdjson::dom::element v, const std::array<std::string_view, N>& keys, Fields<N>& out) {
    simdjson::dom::object obj;
    if (v.get_object().get(obj) != simdjson::SUCCESS) return false;
    for (auto field : obj) {
        for (size_t j = 0; j < N; ++j) {
            if (field.key == keys[j]) {
                out.value[j] = field.value;
                out.has[j] = true;
                break;
            }
        }
    }
    return true;
}

} // namespace json
} // namespace velmor
