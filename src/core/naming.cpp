// SPDX-License-Identifier: GPL-3.0-or-later
#include "naming.h"

#include "textscan.h"

#include <array>
#include <string_view>

namespace velmor {

using namespace text;

namespace {

// ---- prefix: ^\s*[\|\[\(]?\s*([A-Za-z]{2,4})\s*(?:[\|\]\):]|\s-\s)\s*

struct PrefixMatch {
    qsizetype letters = -1, lettersLen = 0, end = -1;
};

PrefixMatch matchPrefix(QStringView s) {
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && isSpace(s[i].unicode()))
        ++i;
    if (i < n && (s[i] == u'|' || s[i] == u'[' || s[i] == u'(')) ++i;
    while (i < n && isSpace(s[i].unicode()))
        ++i;
    const qsizetype l = i;
    while (i < n && isAsciiLetter(s[i].unicode()))
        ++i;
    const qsizetype len = i - l;
    if (len < 2 || len > 4) return {};
    const qsizetype ws = i;
    while (i < n && isSpace(s[i].unicode()))
        ++i;
    if (i < n && (s[i] == u'|' || s[i] == u']' || s[i] == u')' || s[i] == u':')) {
        ++i;
    } else if (i > ws && i + 1 < n && s[i] == u'-' && isSpace(s[i + 1].unicode())) {
        ++i;
    } else {
        return {};
    }
    while (i < n && isSpace(s[i].unicode()))
        ++i;
    return {l, len, i};
}

// ---- quality (caseless, searched):
// (?:\s*[\(\[]?\s*(?:UHD|4K|8K|FHD|HD\+?|SD|HEVC|H\.?265|H\.?264|1080P|720P|2160P|50FPS|60FPS|RAW|YEDEK|BACKUP)\s*[\)\]]?)+\s*$

struct Word {
    const char* text;
    qsizetype len;
};

bool startsWithCaseless(QStringView s, qsizetype i, Word w) {
    if (i + w.len > s.size()) return false;
    for (qsizetype k = 0; k < w.len; ++k)
        if (asciiUpper(s[i + k].unicode()) != char16_t(w.text[k])) return false;
    return true;
}

constexpr Word kQualityWords[] = {{"UHD", 3},   {"4K", 2},    {"8K", 2},    {"FHD", 3},   {"SD", 2},
                                  {"1080P", 5}, {"720P", 4},  {"2160P", 5}, {"50FPS", 5}, {"60FPS", 5},
                                  {"RAW", 3},   {"YEDEK", 5}, {"BACKUP", 6}};

// Ends of the quality tokens that start at i (at most two: HD and HD+).
int qualityTokenEnds(QStringView s, qsizetype i, std::array<qsizetype, 2>& ends) {
    const char16_t first = asciiUpper(s[i].unicode());
    switch (first) {
    case u'U':
    case u'4':
    case u'8':
    case u'F':
    case u'S':
    case u'1':
    case u'7':
    case u'2':
    case u'5':
    case u'6':
    case u'R':
    case u'Y':
    case u'B':
        for (const Word& w : kQualityWords) {
            if (char16_t(w.text[0]) == first && startsWithCaseless(s, i, w)) {
                ends[0] = i + w.len;
                return 1;
            }
        }
        return 0;
    case u'H': {
        if (i + 1 < s.size() && asciiUpper(s[i + 1].unicode()) == u'D') {
            ends[0] = i + 2;
            if (i + 2 < s.size() && s[i + 2] == u'+') {
                ends[1] = i + 3;
                return 2;
            }
            return 1;
        }
        if (startsWithCaseless(s, i, {"HEVC", 4})) {
            ends[0] = i + 4;
            return 1;
        }
        qsizetype j = i + 1;
        if (j < s.size() && s[j] == u'.') ++j;
        if (startsWithCaseless(s, j, {"265", 3}) || startsWithCaseless(s, j, {"264", 3})) {
            ends[0] = j + 3;
            return 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Whether a quality tail can end this text: its last mark is a token's last letter.
bool mayEndWithQuality(QStringView s) {
    qsizetype e = s.size();
    while (e > 0 && isSpace(s[e - 1].unicode()))
        --e;
    if (e > 0 && (s[e - 1] == u')' || s[e - 1] == u']')) {
        --e;
        while (e > 0 && isSpace(s[e - 1].unicode()))
            --e;
    }
    if (e == 0) return false;
    switch (asciiUpper(s[e - 1].unicode())) {
    case u'D':
    case u'K':
    case u'+':
    case u'C':
    case u'5':
    case u'4':
    case u'P':
    case u'S':
    case u'W':
        return true;
    default:
        return false;
    }
}

// Start of the leftmost quality tail, or -1.
qsizetype findQuality(QStringView s) {
    const qsizetype n = s.size();
    std::array<char, 256> small{};
    std::vector<char> big;
    char* tail = small.data(); // tail[i]: s[i..] is one or more units then white space to the end
    if (n + 1 > qsizetype(small.size())) {
        big.assign(size_t(n + 1), 0);
        tail = big.data();
    }
    qsizetype wsFrom = n; // s[j..n) is all white space exactly when j >= wsFrom
    while (wsFrom > 0 && isSpace(s[wsFrom - 1].unicode()))
        --wsFrom;
    auto continues = [&](qsizetype j) { return j >= wsFrom || (j < n && tail[j]); };
    qsizetype best = -1;
    tail[n] = 0;
    for (qsizetype i = n - 1; i >= 0; --i) {
        // A unit's leading white space absorbs any more of it: from a space, a tail starts exactly
        // when one starts at the next character. Scanning the run from every space would be quadratic.
        if (isSpace(s[i].unicode())) {
            tail[i] = tail[i + 1];
            if (tail[i]) best = i;
            continue;
        }
        tail[i] = 0;
        qsizetype a = i;
        if (s[a] == u'(' || s[a] == u'[') ++a;
        while (a < n && isSpace(s[a].unicode()))
            ++a;
        std::array<qsizetype, 2> ends{};
        const int count = a < n ? qualityTokenEnds(s, a, ends) : 0;
        for (int k = 0; k < count && !tail[i]; ++k) {
            qsizetype f = ends[size_t(k)];
            while (f < n && isSpace(s[f].unicode()))
                ++f;
            if (continues(f) || (f < n && (s[f] == u')' || s[f] == u']') && continues(f + 1))) tail[i] = 1;
        }
        if (tail[i]) best = i;
    }
    return best;
}

QString collapseSpaces(QStringView s) {
    QString out;
    out.reserve(s.size());
    bool inSpace = false;
    for (QChar c : s) {
        if (isSpace(c.unicode())) {
            if (!inSpace) out.append(u' ');
            inSpace = true;
        } else {
            out.append(c);
            inSpace = false;
        }
    }
    return out;
}

// ^[\s\-\|:]+|[\s\-\|:]+$
QStringView stripDecoration(QStringView s) {
    auto deco = [](char16_t c) { return isSpace(c) || c == u'-' || c == u'|' || c == u':'; };
    qsizetype b = 0, e = s.size();
    while (b < e && deco(s[b].unicode()))
        ++b;
    while (e > b && deco(s[e - 1].unicode()))
        --e;
    return s.mid(b, e - b);
}

const char* const kKeptWords[] = {"VIP", "PPV", "UHD", "FHD", "HEVC", "XXX", "USA", "BBC",
                                  "CNN", "MTV", "HBO", "NBA", "NFL",  "UFC", "EPG", "VOD"};

bool isKeptWord(QStringView w) {
    if (w.size() < 3 || w.size() > 4) return false;
    for (const char* k : kKeptWords) {
        const qsizetype len = qsizetype(std::strlen(k));
        if (len != w.size()) continue;
        bool same = true;
        for (qsizetype i = 0; i < len && same; ++i)
            same = w[i].unicode() == char16_t(k[i]);
        if (same) return true;
    }
    return false;
}

// Whether the letters of s contain one that upperTr would change.
bool hasLowerLetter(QStringView s, bool& anyLetter) {
    anyLetter = false;
    bool ascii = true;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        if (u >= u'a' && u <= u'z') return anyLetter = true;
        if (u >= u'A' && u <= u'Z') anyLetter = true;
    }
    if (ascii) return false;
    // upperTr maps each letter on its own, so the letters differ from their capitals exactly when
    // one letter does. Most letters tell by their simple capital; the few whose capital is longer
    // (ß, ligatures) are looked up once each and remembered.
    std::array<char32_t, 64> known{};
    std::array<bool, 64> knownChanges{};
    for (qsizetype i = 0; i < s.size();) {
        int len = 1;
        const char32_t cp = codePointAt(s, i, len);
        i += len;
        if (!QChar::isLetter(cp)) continue;
        anyLetter = true;
        if (cp == U'i' || cp == U'ı' || QChar::toUpper(cp) != cp) return true;
        const QChar::Category cat = QChar::category(cp);
        if (cat != QChar::Letter_Lowercase && cat != QChar::Letter_Titlecase) continue;
        const size_t slot = cp % known.size();
        if (known[slot] != cp) {
            known[slot] = cp;
            const QString one = QString::fromUcs4(&cp, 1);
            knownChanges[slot] = one.toUpper() != one;
        }
        if (knownChanges[slot]) return true;
    }
    return false;
}

// ---- fold table: 50 entries
const char* foldOf(char16_t c) {
    switch (c) {
    case u'İ':
    case u'I':
    case u'ı':
    case u'Î':
    case u'î':
    case u'Í':
    case u'í':
        return "i";
    case u'Ş':
    case u'ş':
        return "s";
    case u'Ğ':
    case u'ğ':
        return "g";
    case u'Ü':
    case u'ü':
    case u'Û':
    case u'û':
    case u'Ú':
    case u'ú':
    case u'Ù':
    case u'ù':
        return "u";
    case u'Ö':
    case u'ö':
    case u'Ó':
    case u'ó':
    case u'Ò':
    case u'ò':
        return "o";
    case u'Ç':
    case u'ç':
        return "c";
    case u'Â':
    case u'â':
    case u'Ä':
    case u'ä':
    case u'À':
    case u'à':
    case u'Á':
    case u'á':
    case u'Ã':
    case u'ã':
        return "a";
    case u'ß':
        return "ss";
    case u'É':
    case u'é':
    case u'È':
    case u'è':
    case u'Ê':
    case u'ê':
    case u'Ë':
    case u'ë':
    case u'Ə':
    case u'ə':
        return "e";
    case u'Ñ':
    case u'ñ':
        return "n";
    default:
        return nullptr;
    }
}

// ---- adult (caseless, searched): \b(xxx|adult|18\s*\+|\+\s*18|yetiskin|erotik|porn)

bool adultAt(QStringView s, qsizetype i) {
    const qsizetype n = s.size();
    const char16_t c = s[i].unicode();
    const bool before = i > 0 && isWord(s[i - 1].unicode());
    if (c == u'+') {
        if (!before) return false;
        qsizetype j = i + 1;
        while (j < n && isSpace(s[j].unicode()))
            ++j;
        return j + 1 < n && s[j] == u'1' && s[j + 1] == u'8';
    }
    if (before || !isWord(c)) return false;
    if (c == u'1') {
        if (i + 1 >= n || s[i + 1] != u'8') return false;
        qsizetype j = i + 2;
        while (j < n && isSpace(s[j].unicode()))
            ++j;
        return j < n && s[j] == u'+';
    }
    static constexpr Word words[] = {{"XXX", 3}, {"ADULT", 5}, {"YETISKIN", 8}, {"EROTIK", 6}, {"PORN", 4}};
    const char16_t first = asciiUpper(c);
    for (const Word& w : words)
        if (char16_t(w.text[0]) == first && startsWithCaseless(s, i, w)) return true;
    return false;
}

bool adultPattern(QStringView s) {
    for (qsizetype i = 0; i < s.size(); ++i)
        if (adultAt(s, i)) return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------

namespace {

QString intern(QStringView v) {
    return internTags(v);
}

bool needsCollapse(QStringView s) {
    bool prev = false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        const bool sp = isSpace(u);
        if (sp && (prev || u != u' ')) return true;
        prev = sp;
    }
    return false;
}

} // namespace

// Real tags are a few letters; a long one is kept out of the pool, which would hold it for good.
constexpr qsizetype kPooledLength = 64;

QString internTags(QStringView v) {
    // Prefixes and quality tags repeat across a catalog: one string per distinct value. The pool is
    // per thread (records are built on workers too) and small, so a linear look-up is enough.
    thread_local std::vector<QString> pool;
    for (const QString& p : pool)
        if (p.size() == v.size() && QStringView(p) == v) return p;
    QString s = v.toString();
    if (pool.size() < 256 && s.size() <= kPooledLength) pool.push_back(s);
    return s;
}

QString internTags(QStringView prefix, QStringView quality) {
    thread_local std::vector<QString> pool;
    const qsizetype size = prefix.size() + 1 + quality.size();
    for (const QString& p : pool)
        if (p.size() == size && QStringView(p).left(prefix.size()) == prefix &&
            p[prefix.size()] == QChar(0x1F) && QStringView(p).mid(prefix.size() + 1) == quality)
            return p;
    QString s = prefix.toString() + QChar(0x1F) + quality.toString();
    if (pool.size() < 256 && s.size() <= kPooledLength) pool.push_back(s);
    return s;
}

ParsedName parseName(const QString& raw, bool stripQuality) {
    ParsedName out;
    const QStringView whole = trimmed(raw);
    QStringView s = whole;

    const PrefixMatch pm = matchPrefix(s);
    if (pm.end >= 0 && pm.end < s.size()) {
        const QStringView letters = s.mid(pm.letters, pm.lettersLen);
        bool capitals = true;
        for (QChar c : letters)
            capitals = capitals && c.unicode() >= u'A' && c.unicode() <= u'Z';
        if (capitals) {
            out.prefix = intern(letters);
            s = s.mid(pm.end);
        }
    }

    if (stripQuality) {
        const qsizetype q = findQuality(s);
        if (q > 0) {
            QString tag;
            tag.reserve(s.size() - q);
            for (QChar c : s.mid(q))
                if (c != u'(' && c != u')' && c != u'[' && c != u']') tag.append(c);
            QStringView t = trimmed(tag);
            QString upper = (needsCollapse(t) ? collapseSpaces(t) : t.toString()).toUpper();
            out.quality = intern(upper);
            s = s.left(q);
        }
    }

    // Trimming the decoration first and then folding inner white space gives the same text as
    // folding first: white space is itself decoration.
    QStringView core = stripDecoration(s);
    QString cleaned;
    if (core.isEmpty())
        cleaned = whole.size() == raw.size() ? raw : whole.toString();
    else if (needsCollapse(core))
        cleaned = collapseSpaces(core);
    else if (core.size() == raw.size())
        cleaned = raw; // already clean: share the raw text
    else
        cleaned = core.toString();
    out.name = smartCase(cleaned);
    return out;
}

QString upperTr(const QString& text) {
    QString t = text;
    t.replace(u'i', u'İ').replace(u'ı', u'I');
    // Qt grows the text once per letter whose capital is longer (ß, ligatures), which is quadratic
    // in their count. Capitals do not depend on the neighbours, so piece by piece gives the same text.
    constexpr qsizetype piece = 256;
    if (t.size() <= piece) return t.toUpper();
    QString out;
    out.reserve(t.size());
    for (qsizetype at = 0; at < t.size();) {
        qsizetype end = std::min(at + piece, t.size());
        if (end < t.size() && QChar::isLowSurrogate(t[end].unicode())) ++end; // keep pairs whole
        out.append(QStringView(t).mid(at, end - at).toString().toUpper());
        at = end;
    }
    return out;
}

QString lowerTr(const QString& text) {
    QString t = text;
    t.replace(u'I', u'ı').replace(u'İ', u'i');
    return t.toLower();
}

QString smartCase(const QString& s) {
    bool anyLetter = false;
    if (hasLowerLetter(s, anyLetter) || !anyLetter) return s;
    const bool turkish = s.contains(u'İ');
    QString out;
    out.reserve(s.size());
    qsizetype start = 0;
    while (start <= s.size()) {
        qsizetype end = s.indexOf(u' ', start);
        if (end < 0) end = s.size();
        const QStringView w = QStringView(s).mid(start, end - start);
        if (start > 0) out.append(u' ');
        qsizetype chars = 0;
        bool digit = false;
        int firstLen = 1;
        for (qsizetype i = 0; i < w.size();) {
            int len = 1;
            codePointAt(w, i, len);
            if (i == 0) firstLen = len;
            digit = digit || isDigit(w[i].unicode());
            ++chars;
            i += len;
        }
        if (chars <= 2 || digit || isKeptWord(w)) {
            out.append(w);
        } else {
            // lowerTr or toLower of the rest, character by character instead of a text per word.
            // The one small letter longer than its capital's (of U+0130) only occurs in Turkish
            // names, where lowerTr maps it to i first.
            out.append(w.left(firstLen));
            for (qsizetype i = firstLen; i < w.size();) {
                const char16_t c = w[i].unicode();
                if (c < 0x80 && !(turkish && c == u'I')) {
                    out.append(QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c));
                    ++i;
                    continue;
                }
                int len = 1;
                char32_t cp = codePointAt(w, i, len);
                i += len;
                if (turkish && cp == U'I')
                    cp = U'ı';
                else if (turkish && cp == U'İ')
                    cp = U'i';
                else
                    cp = QChar::toLower(cp);
                if (QChar::requiresSurrogates(cp))
                    out.append(QChar(QChar::highSurrogate(cp))).append(QChar(QChar::lowSurrogate(cp)));
                else
                    out.append(QChar(char16_t(cp)));
            }
        }
        start = end + 1;
    }
    return out;
}

QByteArray foldForSearch(QStringView t) {
    QByteArray out;
    out.reserve(t.size());
    bool pendingSpace = false;
    auto put = [&](char c) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!keep) {
            pendingSpace = true;
            return;
        }
        if (pendingSpace && !out.isEmpty()) out.append(' ');
        pendingSpace = false;
        out.append(c);
    };
    for (qsizetype i = 0; i < t.size();) {
        const char16_t c = t[i].unicode();
        if (c < 0x80) {
            put(char(c >= u'A' && c <= u'Z' ? c + 32 : c));
            ++i;
            continue;
        }
        if (const char* f = foldOf(c)) {
            for (; *f; ++f)
                put(*f);
            ++i;
            continue;
        }
        int len = 1;
        const char32_t cp = codePointAt(t, i, len);
        i += len;
        // Simple lower-case mapping: the only full mapping that differs (U+0130) is in the table.
        const char32_t lower = QChar::toLower(cp);
        put(lower < 0x80 ? char(lower) : ' ');
    }
    return out;
}

bool looksAdult(QStringView t) {
    if (adultPattern(t)) return true;
    const QByteArray folded = foldForSearch(t);
    return adultPattern(QString::fromLatin1(folded));
}

// ^\s*([#=\-\*~_•|]{3,}).*\1?\s*$|^\s*[#=\-\*~_•]{3,}
bool isSeparatorName(QStringView t) {
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n && isSpace(t[i].unicode()))
        ++i;
    auto mark = [](char16_t c) {
        return c == u'#' || c == u'=' || c == u'-' || c == u'*' || c == u'~' || c == u'_' || c == u'•';
    };
    qsizetype run = 0, runNoBar = 0;
    bool bar = false;
    for (qsizetype j = i; j < n && (mark(t[j].unicode()) || t[j] == u'|'); ++j) {
        bar = bar || t[j] == u'|';
        ++run;
        if (!bar) ++runNoBar;
    }
    if (runNoBar >= 3) return true;
    if (run < 3) return false;
    // ".*" stops at a line terminator; after one only white space may follow.
    qsizetype j = i + run;
    while (j < n && !isLineTerminator(t[j].unicode()))
        ++j;
    for (; j < n; ++j)
        if (!isSpace(t[j].unicode())) return false;
    return true;
}

QString initialsOf(const QString& displayName) {
    // Keep letters, digits and spaces, split at spaces, take the first characters.
    // Only the first two words count: stop there, however many follow.
    QList<QString> words;
    QString word;
    for (qsizetype i = 0; i < displayName.size() && words.size() < 2;) {
        int len = 1;
        const char32_t cp = codePointAt(displayName, i, len);
        if (cp == U' ') {
            if (!word.isEmpty()) words.append(word);
            word.clear();
        } else if (QChar::isLetterOrNumber(cp)) {
            word.append(QStringView(displayName).mid(i, len));
        }
        i += len;
    }
    if (!word.isEmpty() && words.size() < 2) words.append(word);
    auto firstChars = [](const QString& w, int count) {
        qsizetype i = 0;
        for (int k = 0; k < count && i < w.size(); ++k) {
            int len = 1;
            codePointAt(w, i, len);
            i += len;
        }
        return w.left(i);
    };
    QString out;
    if (words.isEmpty()) return QStringLiteral("?");
    if (words.size() >= 2)
        out = firstChars(words[0], 1) + firstChars(words[1], 1);
    else
        out = firstChars(words[0], 2);
    return out.toUpper();
}

namespace detail {

SearchQuery::SearchQuery(const QString& query)
    : q(foldForSearch(query)) {
    if (q.isEmpty()) return;
    // A word that occurs twice asks nothing new of a key: keep its first occurrence only.
    QSet<QByteArrayView> seen;
    for (qsizetype at = 0; at <= q.size();) {
        qsizetype end = q.indexOf(' ', at);
        if (end < 0) end = q.size();
        const QByteArrayView w(q.constData() + at, end - at);
        if (!seen.contains(w)) {
            seen.insert(w);
            words.push_back(w.toByteArray());
        }
        at = end + 1;
    }
    bool ok = false;
    const qint64 v = q.toLongLong(&ok, 10);
    hasNumber = ok;
    number = v;
}

namespace {
// Keys are short: a plain loop beats the library calls.
bool sameBytes(const char* a, const char* b, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Position of w in k at or after from, or -1.
qsizetype findBytes(const char* k, qsizetype kn, const char* w, qsizetype wn, qsizetype from) {
    const char first = w[0];
    for (qsizetype i = from; i + wn <= kn; ++i)
        if (k[i] == first && sameBytes(k + i + 1, w + 1, wn - 1)) return i;
    return -1;
}
} // namespace

int SearchQuery::tier(const char* k, qsizetype kn, qint64 itemNumber) const {
    if (hasNumber && number == itemNumber) return 0;
    const qsizetype qn = q.size();
    // One word that is the whole query cannot occur in a shorter key.
    if (kn < qn && words.size() == 1 && words.front().size() == qn) return -1;
    if (kn >= qn && sameBytes(k, q.constData(), qn)) return kn == qn ? 1 : 2;
    bool allAtWordStart = true;
    for (const QByteArray& word : words) {
        const char* w = word.constData();
        const qsizetype wn = word.size();
        qsizetype at = findBytes(k, kn, w, wn, 0);
        if (at < 0) return -1;
        while (at > 0 && k[at - 1] != ' ')
            at = findBytes(k, kn, w, wn, at + 1);
        allAtWordStart = allAtWordStart && at >= 0;
    }
    return allAtWordStart ? 3 : 4;
}

quint64 idSketchBit(const QString& id) {
    const unsigned last = id.isEmpty() ? 0u : id.back().unicode();
    return quint64(1) << ((unsigned(id.size()) * 7u + last) & 63u);
}

quint64 idSketch(const QSet<QString>& ids) {
    quint64 s = 0;
    for (const QString& id : ids)
        s |= idSketchBit(id);
    return s;
}

void selectBest(std::vector<SearchHit>& hits, size_t limit) {
    const auto less = [](const SearchHit& a, const SearchHit& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.number < b.number;
    };
    if (hits.size() > limit) {
        // Scores are few: everything below the score that crosses the limit is in, that score's
        // hits compete on length and number, the rest is out.
        size_t perScore[8] = {};
        for (const SearchHit& h : hits)
            ++perScore[h.rank >> 28];
        unsigned cut = 0;
        for (size_t seen = 0; cut < 8; ++cut) {
            seen += perScore[cut];
            if (seen >= limit) break;
        }
        const auto mid = std::partition(hits.begin(), hits.end(),
                                        [cut](const SearchHit& h) { return (h.rank >> 28) <= cut; });
        hits.erase(mid, hits.end());
        std::nth_element(hits.begin(), hits.begin() + qsizetype(limit), hits.end(), less);
        hits.resize(limit);
    }
    std::sort(hits.begin(), hits.end(), less);
}

} // namespace detail

} // namespace velmor
