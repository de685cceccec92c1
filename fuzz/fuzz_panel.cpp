// The panel answer decoder on any bytes, as list and as object answers: no crash, every legal JSON
// text is read (the repair pass takes what simdjson cannot hold), and the list readers agree with
// an independent parse about how many elements a top-level array has.
#include "errors.h"
#include "jsondecode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>

using namespace velmor;

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QJsonParseError error;
    const QJsonDocument reference = QJsonDocument::fromJson(input, &error);
    // Qt reads legal JSON only (and refuses malformed UTF-8, which the decoder replaces instead).
    const bool legal = error.error == QJsonParseError::NoError;

    bool parsed = false;
    try {
        const JsonValue v = JsonDecode::parse(input);
        parsed = true;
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
        if (legal && reference.isObject())
            check(shape == (reference.object().value(QStringLiteral("user_info")).isObject()
                                ? JsonDecode::ListShape::refused
                                : JsonDecode::ListShape::other));
    } catch (const XtreamException&) {
        check(!legal);
    }

    body = input;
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
