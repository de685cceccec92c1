// SPDX-License-Identifier: GPL-3.0-or-later
// The panel answer decoder on any bytes, as list and as object answers: no crash, every legal JSON
// text is read (the repair pass takes what simdjson cannot hold), and the list readers agree with
// an independent parse about how many elements a top-level array has.
#include "errors.h"
#include "jsondecode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cctype>
#include <cstdint>
#include <cstring>

using namespace velmor;

namespace {
// Decides first whether the input is legal JSON, which takes both Qt's parser and StrictJson to
// say yes. The same bytes then go through JsonDecode three ways: parse, forEachElement and
// readList. Legal input must be accepted by all three and agree with Qt's document on kind and
// element count. Illegal input may be accepted or refused with XtreamException, as long as nothing
// crashes.
void check(bool ok) {
    if (!ok) __builtin_trap();
}

// A strict reading of the JSON grammar (Qt's parser lets through raw control characters, unknown
// escapes and numbers such as "8."; the decoder, like JSON, does not). Nesting is kept below the
// decoder's depth limit.
class StrictJson {
public:
    // Keeps a reference, so the byte array must outlive this object.
    explicit StrictJson(const QByteArray& t)
        : t_(t) {}
    // A value must use up the whole text: "1 2" stops at the 2 and is refused.
    bool valid() {
        space();
        if (!value(0)) return false;
        space();
        return i_ == t_.size();
    }

private:
    const QByteArray& t_;
    qsizetype i_ = 0;
    // Gives a zero byte past the end, so callers can look ahead without a bounds check; no grammar
    // rule accepts a zero byte, real or not.
    char at() const { return i_ < t_.size() ? t_[i_] : '\0'; }
    void space() {
        // strchr also finds the terminator of its list, so a zero byte in the text would pass as a
        // space without the last test.
        while (i_ < t_.size() && std::strchr(" \t\n\r", t_[i_]) && t_[i_] != '\0')
            ++i_;
    }
    bool literal(const char* word) {
        const qsizetype n = qsizetype(std::strlen(word));
        if (t_.mid(i_, n) != word) return false;
        i_ += n;
        return true;
    }
    bool digits() {
        const qsizetype start = i_;
        while (std::isdigit(static_cast<unsigned char>(at())))
            ++i_;
        return i_ > start;
    }
    bool number() {
        if (at() == '-') ++i_;
        // A leading zero stands alone. In "01" the number ends after the 0 and the leftover 1
        // makes the caller refuse the text.
        if (at() == '0')
            ++i_;
        else if (!digits())
            return false;
        if (at() == '.') {
            ++i_;
            if (!digits()) return false;
        }
        if (at() == 'e' || at() == 'E') {
            ++i_;
            if (at() == '+' || at() == '-') ++i_;
            if (!digits()) return false;
        }
        return true;
    }
    bool string() {
        if (at() != '"') return false;
        for (++i_; i_ < t_.size(); ++i_) {
            const auto c = static_cast<unsigned char>(t_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c < 0x20) return false;
            if (c != '\\') continue;
            const char e = i_ + 1 < t_.size() ? t_[i_ + 1] : '\0';
            // The zero test comes first because strchr would find the terminator and let a
            // backslash at the end of the text through.
            if (e == '\0' || !std::strchr("\"\\/bfnrtu", e)) return false;
            if (e == 'u')
                for (qsizetype k = i_ + 2; k < i_ + 6; ++k)
                    if (k >= t_.size() || !std::isxdigit(static_cast<unsigned char>(t_[k]))) return false;
            i_ += e == 'u' ? 5 : 1;
        }
        return false;
    }
    bool value(int depth) {
        // Bounds the recursion, so deeply nested input cannot exhaust the stack here.
        if (depth > 512) return false;
        const char c = at();
        if (c == '"') return string();
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++i_;
            space();
            // Only an empty container may close here. After a comma the loop demands another
            // member, so "[1,]" and a trailing comma in an object are refused.
            if (at() == close) {
                ++i_;
                return true;
            }
            for (;;) {
                if (c == '{') {
                    if (!string()) return false;
                    space();
                    if (at() != ':') return false;
                    ++i_;
                    space();
                }
                if (!value(depth + 1)) return false;
                space();
                if (at() == close) {
                    ++i_;
                    return true;
                }
                if (at() != ',') return false;
                ++i_;
                space();
            }
        }
        if (c == 't') return literal("true");
        if (c == 'f') return literal("false");
        if (c == 'n') return literal("null");
        // Anything else must be a number; a stray character or the end of the text fails there for
        // lack of digits.
        return number();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QJsonParseError error;
    const QJsonDocument reference = QJsonDocument::fromJson(input, &error);
    // Qt reads legal JSON only (and refuses malformed UTF-8, which the decoder replaces instead).
    const bool legal = error.error == QJsonParseError::NoError && StrictJson(input).valid();

    bool parsed = false;
    try {
        const JsonValue v = JsonDecode::parse(input);
        parsed = true;
        // Kinds are compared only for legal text, since otherwise the reference document means
        // nothing.
        if (legal) check(v.isArray() == reference.isArray() && v.isObject() == reference.isObject());
    } catch (const XtreamException&) {
    }
    if (legal) check(parsed);

    QByteArray body = input;
    size_t seen = 0;
    try {
        const JsonDecode::ListShape shape =
            JsonDecode::forEachElement(body, [&](simdjson::dom::element) { ++seen; });
        if (legal && reference.isArray()) {
            check(shape == JsonDecode::ListShape::array);
            check(seen == size_t(reference.array().size()));
        }
        // An object is no list, but one holding a user_info object must be told apart:
        // {"user_info":{}} is refused, while {"user_info":1} is other.
        if (legal && reference.isObject())
            check(shape == (reference.object().value(QStringLiteral("user_info")).isObject()
                                ? JsonDecode::ListShape::refused
                                : JsonDecode::ListShape::other));
    } catch (const XtreamException&) {
        // Throwing is acceptable only for input that is not legal JSON.
        check(!legal);
    }

    // Starts again from the original bytes, whatever the reader before did with its buffer.
    body = input;
    // Atomic, so the sum stays right even if arrays are handed over from several threads.
    std::atomic<size_t> windowed{0};
    try {
        const JsonDecode::ListShape shape =
            JsonDecode::readList(body, [&](size_t, simdjson::dom::array a) { windowed += a.size(); });
        if (legal && reference.isArray()) {
            check(shape == JsonDecode::ListShape::array);
            check(windowed == size_t(reference.array().size()));
        }
    } catch (const XtreamException&) {
        check(!legal);
    }
    return 0;
}
