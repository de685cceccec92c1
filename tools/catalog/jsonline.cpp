// SPDX-License-Identifier: GPL-3.0-or-later
#include "jsonline.h"

#include <QLocale>
#include <cmath>

// Builds a JSON object as bytes in one growing buffer that starts with the opening brace. Each add
// call goes through key, which places the comma, the quoted name and the colon, and then appends
// its value. Text values share one escaper, which also serves quoted for strings outside an
// object. Key names and raw values go in exactly as given, so callers pass names that need no
// escaping and raw text that is already complete JSON.
QByteArray JsonLine::quoted(const QString& s) {
    QByteArray out;
    appendQuoted(out, s.toUtf8());
    return out;
}

void JsonLine::appendQuoted(QByteArray& out, QByteArrayView utf8) {
    out.reserve(out.size() + utf8.size() + 16); // quotes and the line end, without growing again
    out.append('"');
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out.append(buf);
            } else {
                out.append(ch);
            }
        }
    }
    out.append('"');
}

void JsonLine::key(const char* k) {
    // Anything beyond the opening brace means a member came before, so a comma is due.
    if (out_.size() > 1) out_.append(',');
    out_.append('"').append(k).append("\":");
}

JsonLine& JsonLine::add(const char* k, const QString& v) {
    key(k);
    appendQuoted(out_, v.toUtf8());
    return *this;
}

JsonLine& JsonLine::addUtf8(const char* k, QByteArrayView v) {
    key(k);
    appendQuoted(out_, v);
    return *this;
}

JsonLine& JsonLine::add(const char* k, qint64 v) {
    key(k);
    out_.append(QByteArray::number(v));
    return *this;
}

JsonLine& JsonLine::add(const char* k, double v) {
    key(k);
    // JSON has no infinity or NaN; finite numbers get the fewest digits that read back the same,
    // so 0.1 stays 0.1.
    if (!std::isfinite(v))
        out_.append("null");
    else
        out_.append(QString::number(v, 'g', QLocale::FloatingPointShortest).toLatin1());
    return *this;
}

JsonLine& JsonLine::add(const char* k, bool v) {
    key(k);
    out_.append(v ? "true" : "false");
    return *this;
}

JsonLine& JsonLine::addNull(const char* k) {
    key(k);
    out_.append("null");
    return *this;
}

JsonLine& JsonLine::addRaw(const char* k, const QByteArray& json) {
    key(k);
    out_.append(json);
    return *this;
}
