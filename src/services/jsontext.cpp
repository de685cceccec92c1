// SPDX-License-Identifier: GPL-3.0-or-later
#include "jsontext.h"

namespace velmor::jsontext {

// Copies the input in runs: run marks the first byte not yet written, and a run is flushed only
// where a quote, a backslash or a byte below 0x20 needs an escape. Bytes from 0x80 up pass through
// unchanged, so malformed UTF-8 stays malformed.
void appendString(QByteArray& out, QByteArrayView utf8) {
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    const char* run = p;
    for (; p != end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(run, p - run);
        run = p + 1;
        switch (c) {
        case '"':
            out.append("\\\"", 2);
            break;
        case '\\':
            out.append("\\\\", 2);
            break;
        case '\n':
            out.append("\\n", 2);
            break;
        case '\r':
            out.append("\\r", 2);
            break;
        case '\t':
            out.append("\\t", 2);
            break;
        default: {
            const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(esc, 6);
        }
        }
    }
    out.append(run, end - run);
    out.append('"');
}

void appendString(QByteArray& out, QStringView text) {
    appendString(out, QByteArrayView(text.toUtf8()));
}

} // namespace velmor::jsontext
