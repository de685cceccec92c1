// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// Character classes shared by the hand-written matchers. They follow the ECMAScript meaning of
// \s, \d, \w and "." so that names behave the same whatever regex engine a peer uses.
namespace velmor::text {

constexpr bool isSpace(char16_t c) {
    switch (c) {
    case u'\t':
    case u'\n':
    case 0x0B:
    case u'\f':
    case u'\r':
    case u' ':
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}
constexpr bool isLineTerminator(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}
constexpr bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
constexpr bool isAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
constexpr bool isWord(char16_t c) {
    return isAsciiLetter(c) || isDigit(c) || c == u'_';
}
constexpr char16_t asciiUpper(char16_t c) {
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

inline QStringView trimmed(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isSpace(s[b].unicode()))
        ++b;
    while (e > b && isSpace(s[e - 1].unicode()))
        --e;
    return s.mid(b, e - b);
}

// Code point at i (a surrogate pair counts as one); len receives 1 or 2.
inline char32_t codePointAt(QStringView s, qsizetype i, int& len) {
    const char16_t c = s[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
        len = 2;
        return QChar::surrogateToUcs4(c, s[i + 1].unicode());
    }
    len = 1;
    return c;
}

} // namespace velmor::text
