// SPDX-License-Identifier: GPL-3.0-or-later
#include "title.h"

#include "naming.h"
#include "textscan.h"

namespace velmor {

using namespace text;

namespace {
// [\s\-\(\[]*((?:19|20)\d{2})[\)\]]?\s*$ : start of the match and the year, or -1.
qsizetype findYear(QStringView s, int& year) {
    qsizetype e = s.size();
    while (e > 0 && isSpace(s[e - 1].unicode()))
        --e;
    // At most one closing bracket is stepped over, and the four digits must stand directly before
    // it.
    if (e > 0 && (s[e - 1] == u')' || s[e - 1] == u']')) --e;
    if (e < 4) return -1;
    const qsizetype d = e - 4;
    for (qsizetype i = d; i < e; ++i)
        if (!isDigit(s[i].unicode())) return -1;
    const bool century = (s[d] == u'1' && s[d + 1] == u'9') || (s[d] == u'2' && s[d + 1] == u'0');
    if (!century) return -1;
    year = s.mid(d, 4).toInt();
    qsizetype p = d;
    // Moves back over the separators before the year: in "Dark (2017)" the digits begin at 6 and
    // the match at 4, which leaves "Dark".
    while (p > 0) {
        const char16_t c = s[p - 1].unicode();
        if (!(isSpace(c) || c == u'-' || c == u'(' || c == u'[')) break;
        --p;
    }
    return p;
}
} // namespace

Title Title::parse(const QString& text) {
    ParsedName p = parseName(text);
    Title t;
    int year = 0;
    const qsizetype at = findYear(p.name, year);
    // At 0 the whole name is the year, as in "1917", and it stays the name; -1 means that no year
    // was found.
    if (at > 0) {
        t.year = year;
        t.name = trimmed(QStringView(p.name).left(at)).toString();
    } else {
        t.name = std::move(p.name);
    }
    t.quality = std::move(p.quality);
    return t;
}

} // namespace velmor
