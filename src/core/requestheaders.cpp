// SPDX-License-Identifier: GPL-3.0-or-later
#include "requestheaders.h"

namespace velmor {

namespace {
// Keeps header fields as an ordered list of name and value pairs, and turns such a list into one
// byte string and back. Fields are written through set, which checks the name, cleans the value
// and settles the spelling; merged is a series of such calls. That cleaning is what lets encode
// put one field on a line and decode split at each line break. Names are compared without regard
// to letter case.
bool sameName(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

bool RequestHeaders::isToken(QByteArrayView name) {
    if (name.isEmpty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_' || c == '.' || c == '!' || c == '#' || c == '$' || c == '%' ||
                        c == '&' || c == '\'' || c == '*' || c == '+' || c == '^' || c == '`' || c == '|' ||
                        c == '~';
        if (!ok) return false;
    }
    return true;
}

QByteArray RequestHeaders::canonicalName(QByteArrayView name) {
    // Both spellings end as one name, so setting either replaces the other. value() does not map
    // them: a stored referrer is found as "Referer" only.
    if (sameName(name, "referrer") || sameName(name, "referer")) return QByteArrayLiteral("Referer");
    QByteArray out(name.data(), name.size());
    bool start = true;
    for (char& c : out) {
        // A letter is raised at the start and after each "-", and lowered elsewhere: "x-API-key"
        // becomes "X-Api-Key". The offset of 32 holds for ASCII letters only, hence the range
        // checks.
        if (c >= 'a' && c <= 'z' && start) c = char(c - 32);
        else if (c >= 'A' && c <= 'Z' && !start) c = char(c + 32);
        start = c == '-';
    }
    return out;
}

void RequestHeaders::set(Fields& fields, QByteArrayView name, QByteArrayView value) {
    const QByteArrayView n = name.trimmed();
    if (!isToken(n)) return;
    QByteArray v;
    v.reserve(value.size());
    for (char c : value.trimmed())
        if (c != '\r' && c != '\n' && c != '\0') v.append(c);
    const QByteArray canonical = canonicalName(n);
    for (Field& f : fields)
        if (sameName(f.first, canonical)) {
            // Replacing in place keeps the field's position in the list; only a new name goes to
            // the end.
            f.second = std::move(v);
            return;
        }
    fields.append({canonical, std::move(v)});
}

RequestHeaders::Fields RequestHeaders::merged(Fields under, const Fields& over) {
    for (const Field& f : over)
        set(under, f.first, f.second);
    return under;
}

std::optional<QByteArray> RequestHeaders::value(const Fields& fields, QByteArrayView name) {
    for (const Field& f : fields)
        if (sameName(f.first, name)) return f.second;
    return std::nullopt;
}

QByteArray RequestHeaders::encode(const Fields& fields) {
    QByteArray out;
    for (const Field& f : fields) {
        if (!out.isEmpty()) out.append('\n');
        out.append(f.first).append(": ").append(f.second);
    }
    return out;
}

RequestHeaders::Fields RequestHeaders::decode(QByteArrayView encoded) {
    Fields out;
    qsizetype at = 0;
    while (at < encoded.size()) {
        qsizetype end = encoded.indexOf('\n', at);
        if (end < 0) end = encoded.size();
        const QByteArrayView line = encoded.sliced(at, end - at);
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            const QByteArrayView v = line.sliced(colon + 1);
            out.append({line.first(colon).toByteArray(), (v.startsWith(' ') ? v.sliced(1) : v).toByteArray()});
        }
        at = end + 1;
    }
    return out;
}

QByteArray RequestHeaders::redactedValue(QByteArrayView name, QByteArrayView value) {
    static const QByteArray hidden = QByteArrayLiteral("***");
    for (const char* secret : {"cookie", "authorization", "proxy-authorization", "x-api-key"})
        if (sameName(name, secret)) return value.isEmpty() ? QByteArray() : hidden;
    // Runs of at least 16 characters without spaces that mix letters and digits: session ids, keys.
    qsizetype run = 0;
    bool letters = false, digits = false;
    // Ends the current run, tells whether it looked like a token, and clears the state so that the
    // next run is judged alone.
    const auto flush = [&] {
        const bool token = run >= 16 && letters && digits;
        run = 0;
        letters = digits = false;
        return token;
    };
    for (char c : value) {
        // "Mozilla/5.0" is thus two runs of 7 and 3 characters and stays readable, while
        // "abc123def456ghi7" is one run of 16 and hides the whole value.
        if (c == ' ' || c == '/' || c == ';' || c == ',' || c == '(' || c == ')') {
            if (flush()) return hidden;
            continue;
        }
        ++run;
        letters |= (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        digits |= c >= '0' && c <= '9';
    }
    // The last run has no separator after it, so it is judged here.
    if (flush()) return hidden;
    return value.toByteArray();
}

} // namespace velmor
