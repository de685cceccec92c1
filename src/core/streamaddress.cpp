// SPDX-License-Identifier: GPL-3.0-or-later
#include "streamaddress.h"


namespace velmor {

namespace {
// The fields of a suffix, or nothing when it does not read as one. An item needs a header name, an
// "=" and a value; at least one name must look like a header (a known one, or a name with a "-"),
// so that "…?a=1|b=2" stays an address.
std::optional<RequestHeaders::Fields> suffixFields(QStringView suffix) {
    RequestHeaders::Fields fields;
    // An engaged but empty list, unlike nullopt, tells split that the bare "|" is a suffix to cut
    // off.
    if (suffix.trimmed().isEmpty()) return fields;
    bool headerLike = false;
    for (QStringView item : suffix.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq <= 0) return std::nullopt;
        const QByteArray name = item.first(eq).trimmed().toLatin1();
        if (!RequestHeaders::isToken(name) || name.contains('|') || item.first(eq).trimmed().size() != name.size())
            return std::nullopt;
        const QByteArray lower = name.toLower();
        headerLike |= lower.contains('-') || lower == "referer" || lower == "referrer" || lower == "cookie" ||
                      lower == "origin" || lower == "authorization" || lower == "accept" || lower == "host";
        // Decoded only after the split at "&" and "=", so "a%26b" gives the value "a&b" and not
        // two items. Line breaks that decoding brings in are dropped by set.
        const QByteArray value = QByteArray::fromPercentEncoding(item.sliced(eq + 1).toUtf8());
        RequestHeaders::set(fields, name, value);
    }
    if (!headerLike) return std::nullopt;
    return fields;
}
} // namespace

StreamAddress StreamAddress::split(QStringView written) {
    const QStringView trimmed = written.trimmed();
    // Bars are tried from the left, and the first whose whole remainder reads as fields ends the
    // address.
    for (qsizetype bar = trimmed.indexOf(u'|'); bar >= 0; bar = trimmed.indexOf(u'|', bar + 1)) {
        if (auto fields = suffixFields(trimmed.sliced(bar + 1)))
            return {trimmed.first(bar).toString(), std::move(*fields), true};
    }
    return {trimmed.toString(), {}, false};
}

bool StreamAddress::isPlayable(QStringView address) {
    const qsizetype sep = address.indexOf(u"://");
    if (sep <= 0) return false;
    const QString scheme = address.first(sep).toString().toLower();
    if (scheme != u"http" && scheme != u"https" && scheme != u"udp" && scheme != u"rtp") return false;
    QStringView rest = address.sliced(sep + 3);
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#')
        ++end;
    QStringView authority = rest.first(end);
    // What stands before the last "@" is user information and may hold colons, so it is removed
    // before the port is looked for.
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) authority = authority.sliced(at + 1);
    QStringView host = authority;
    // An address in brackets has colons of its own: "[::1]:80" gives the host "::1", where a cut
    // at the first colon would leave "[".
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close < 0) return false;
        host = host.sliced(1, close - 1);
    } else if (const qsizetype colon = host.indexOf(u':'); colon >= 0) {
        host = host.first(colon);
    }
    if (host.isEmpty()) return false;
    for (QChar c : host)
        if (c.isSpace() || c == u'\\') return false;
    return true;
}

QByteArray StreamAddress::forPlayer(QStringView address) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = address.trimmed().toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        // As a signed char, a byte above 0x7F would be negative and index outside hex.
        const auto c = static_cast<unsigned char>(ch);
        if (c > 0x20 && c < 0x7F) {
            out.append(ch);
        } else {
            // One escape for each UTF-8 byte: a space becomes "%20", and "é" becomes "%C3%A9".
            out.append('%').append(hex[c >> 4]).append(hex[c & 15]);
        }
    }
    return out;
}

} // namespace velmor
