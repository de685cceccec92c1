// SPDX-License-Identifier: GPL-3.0-or-later
#include "namingreference.h"

#include <QHash>
#include <QRegularExpression>

namespace reference {

namespace {

// Has no brackets of its own, because ecmaToPcre() also inserts it into classes that are already
// open.
const QString kJsSpace = QStringLiteral(
    "\\t\\n\\x{0B}\\f\\r "
    "\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");

QRegularExpression re(const char* ecma, bool caseless = false) {
    QRegularExpression r(ecmaToPcre(QString::fromUtf8(ecma)), caseless
                                                                  ? QRegularExpression::CaseInsensitiveOption
                                                                  : QRegularExpression::NoPatternOption);
    Q_ASSERT(r.isValid());
    return r;
}

const QRegularExpression& prefixRe() {
    // A hyphen counts as the delimiter only with whitespace on both sides, so "TR - X" has a
    // prefix and "TR-X" has none.
    static const auto r = re(R"(^\s*[\|\[\(]?\s*([A-Za-z]{2,4})\s*(?:[\|\]\):]|\s-\s)\s*)");
    return r;
}
const QRegularExpression& qualityRe() {
    static const auto r = re(
        R"((?:\s*[\(\[]?\s*(?:UHD|4K|8K|FHD|HD\+?|SD|HEVC|H\.?265|H\.?264|1080P|720P|2160P|50FPS|60FPS|RAW|YEDEK|BACKUP)\s*[\)\]]?)+\s*$)",
        true);
    return r;
}
const QRegularExpression& adultRe() {
    static const auto r = re(R"(\b(xxx|adult|18\s*\+|\+\s*18|yetiskin|erotik|porn))", true);
    return r;
}
const QRegularExpression& separatorRe() {
    // The closing run is optional: "### SPOR" matches as well as "### SPOR ###". A leading run of
    // bars is accepted by the first alternative only.
    static const auto r = re("^\\s*([#=\\-\\*~_•|]{3,}).*\\1?\\s*$|^\\s*[#=\\-\\*~_•]{3,}");
    return r;
}
const QRegularExpression& yearRe() {
    static const auto r = re(R"([\s\-\(\[]*((?:19|20)\d{2})[\)\]]?\s*$)");
    return r;
}

QString jsTrim(const QString& s) {
    static const auto r = re(R"(^\s+|\s+$)");
    QString t = s;
    return t.remove(r);
}

QString upperTr(QString t) {
    // The two Turkish pairs are swapped first because toUpper() ignores the locale and would turn
    // a dotted i into a plain I.
    return t.replace(u'i', u'İ').replace(u'ı', u'I').toUpper();
}
QString lowerTr(QString t) {
    return t.replace(u'I', u'ı').replace(u'İ', u'i').toLower();
}

// QString::fromUcs4 would take a leading U+FEFF for a byte-order mark and drop it.
QString fromCodePoint(char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        const QChar pair[2] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
        return QString(pair, 2);
    }
    return QString(QChar(char16_t(c)));
}

QString firstCodePoints(const QString& w, int count) {
    QString out;
    // Counts code points, not UTF-16 units, so a surrogate pair is never cut in half. A shorter
    // word is returned whole.
    for (uint cp : w.toUcs4().mid(0, count))
        out += fromCodePoint(char32_t(cp));
    return out;
}

} // namespace

QString ecmaToPcre(const QString& p) {
    QString out;
    bool inClass = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        // An escape is copied together with the character after it, so an escaped bracket, dot or
        // dollar sign neither opens a class nor gets translated.
        if (c == u'\\' && i + 1 < p.size()) {
            if (p[i + 1] == u's') {
                out += inClass ? kJsSpace : QLatin1Char('[') + kJsSpace + QLatin1Char(']');
            } else {
                out += c;
                out += p[i + 1];
            }
            ++i;
        } else if (!inClass && c == u'[') {
            inClass = true;
            out += c;
        } else if (inClass && c == u']') {
            inClass = false;
            out += c;
        } else if (!inClass && c == u'.') {
            out += QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]");
        } else if (!inClass && c == u'$') {
            // PCRE's own dollar sign would also match before a final newline; ECMAScript's,
            // without the multiline flag, matches only at the very end.
            out += QStringLiteral("\\z");
        } else {
            out += c;
        }
    }
    return out;
}

// Works from the outside in: "TR: SHOW TV FHD" gives prefix "TR", then quality "FHD", and the
// remaining "SHOW TV" becomes the name "Show TV".
velmor::ParsedName parseName(const QString& raw, bool stripQuality) {
    velmor::ParsedName out;
    QString s = jsTrim(raw);
    const auto pm = prefixRe().match(s);
    if (pm.hasMatch()) {
        const QString cap = pm.captured(1);
        // Only an upper-case code with text after it is a prefix; "Tr: X" and a bare "TR:" stay
        // whole.
        if (cap == cap.toUpper() && pm.capturedEnd() < s.size()) {
            out.prefix = cap.toUpper();
            s = s.mid(pm.capturedEnd());
        }
    }
    if (stripQuality) {
        const auto qm = qualityRe().match(s);
        // A match at position 0 means the name is nothing but quality marks, so "HD" stays a name.
        if (qm.hasMatch() && qm.capturedStart() > 0) {
            QString q = qm.captured();
            // Brackets go before the trim, so " (FHD) [HEVC]" ends up as "FHD HEVC".
            q.remove(QRegularExpression(QStringLiteral("[\\(\\)\\[\\]]")));
            static const auto spaces = re(R"(\s+)");
            out.quality = jsTrim(q).replace(spaces, QStringLiteral(" ")).toUpper();
            s = s.left(qm.capturedStart());
        }
    }
    static const auto spaces = re(R"(\s+)");
    s.replace(spaces, QStringLiteral(" "));
    // Clears delimiters left hanging by the cuts above: "SHOW TV | HD" has become "SHOW TV |" by
    // now.
    static const auto deco = re(R"(^[\s\-\|:]+|[\s\-\|:]+$)");
    s.remove(deco);
    // A name made only of decoration, such as "---", falls back to the trimmed input rather than
    // becoming empty.
    if (s.isEmpty()) s = jsTrim(raw);
    out.name = smartCase(s);
    return out;
}

QString smartCase(const QString& s) {
    static const QRegularExpression nonLetter(QStringLiteral("[^\\p{L}]"));
    QString letters = s;
    letters.remove(nonLetter);
    // Text with any lower-case letter, or with no letters at all, is returned unchanged.
    if (letters.isEmpty() || letters != upperTr(letters)) return s;
    // One dotted capital İ anywhere switches the whole name to Turkish lower-casing. Without it
    // "CINEMA" becomes "Cinema", where lowerTr() would give "Cınema".
    const bool turkish = s.contains(u'İ');
    static const QStringList kept = {
        QStringLiteral("VIP"),  QStringLiteral("PPV"), QStringLiteral("UHD"), QStringLiteral("FHD"),
        QStringLiteral("HEVC"), QStringLiteral("XXX"), QStringLiteral("USA"), QStringLiteral("BBC"),
        QStringLiteral("CNN"),  QStringLiteral("MTV"), QStringLiteral("HBO"), QStringLiteral("NBA"),
        QStringLiteral("NFL"),  QStringLiteral("UFC"), QStringLiteral("EPG"), QStringLiteral("VOD")};
    static const QRegularExpression digit(QStringLiteral("\\d"));
    QStringList words = s.split(u' ');
    for (QString& w : words) {
        if (w.toUcs4().size() <= 2 || w.contains(digit) || kept.contains(w)) continue;
        const QString first = firstCodePoints(w, 1);
        const QString rest = w.mid(first.size());
        w = first + (turkish ? lowerTr(rest) : rest.toLower());
    }
    return words.join(u' ');
}

// Yields lower-case ASCII letters and digits with single spaces between words: "Şok TV-8" becomes
// "sok tv 8". Text with no character that folds to these gives an empty key.
QByteArray foldForSearch(const QString& t) {
    static const QHash<char32_t, QString> table = [] {
        // Each entry is the character to replace followed by its replacement, which may be longer,
        // as for ß. İ needs its entry: toLower() gives i plus a combining dot, which would turn
        // into a space below.
        const char* pairs[] = {"İi", "Ii", "ıi", "Şs", "şs", "Ğg", "ğg", "Üu", "üu",  "Öo", "öo", "Çc", "çc",
                               "Âa", "âa", "Îi", "îi", "Ûu", "ûu", "Äa", "äa", "ßss", "Ée", "ée", "Èe", "èe",
                               "Êe", "êe", "Ëe", "ëe", "Àa", "àa", "Áa", "áa", "Ãa",  "ãa", "Ñn", "ñn", "Óo",
                               "óo", "Òo", "òo", "Íi", "íi", "Úu", "úu", "Ùu", "ùu",  "Əe", "əe"};
        QHash<char32_t, QString> h;
        for (const char* p : pairs) {
            const QString s = QString::fromUtf8(p);
            h.insert(s.toUcs4().first(), s.mid(1));
        }
        // A character listed twice would overwrite its first entry and make the count fall short.
        Q_ASSERT(h.size() == 50);
        return h;
    }();
    QString out;
    for (uint cp : t.toUcs4()) {
        const auto it = table.constFind(char32_t(cp));
        const char32_t c = char32_t(cp);
        out += it != table.constEnd() ? *it : fromCodePoint(c).toLower();
    }
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]+"));
    out.replace(other, QStringLiteral(" "));
    return out.trimmed().toLatin1();
}

bool looksAdult(const QString& t) {
    // Both forms are needed: folding turns "YETİŞKİN" into the "yetiskin" of the pattern, but it
    // also drops the plus sign of "18+".
    return adultRe().match(t).hasMatch() || adultRe().match(QString::fromLatin1(foldForSearch(t))).hasMatch();
}

bool isSeparatorName(const QString& t) {
    return separatorRe().match(t).hasMatch();
}

velmor::Title title(const QString& name) {
    // Quality has to go first, since the year is looked for only at the end: "Matrix (1999) FHD"
    // gives "Matrix", 1999 and "FHD".
    const velmor::ParsedName p = parseName(name, true);
    velmor::Title t;
    const auto m = yearRe().match(p.name);
    // A name that is itself a year, such as "1999", keeps it as its name, and the year is not set.
    if (m.hasMatch() && m.capturedStart() != 0) {
        t.year = m.captured(1).toInt();
        t.name = jsTrim(p.name.left(m.capturedStart()));
    } else {
        t.name = p.name;
    }
    t.quality = p.quality;
    return t;
}

QString initials(const QString& displayName) {
    static const QRegularExpression drop(QStringLiteral("[^\\p{L}\\p{N} ]"));
    QString s = displayName;
    // Removing punctuation before the split keeps a lone dash from counting as a word.
    s.remove(drop);
    const QStringList words = s.split(u' ', Qt::SkipEmptyParts);
    QString out;
    if (words.isEmpty()) return QStringLiteral("?");
    if (words.size() >= 2)
        out = firstCodePoints(words[0], 1) + firstCodePoints(words[1], 1);
    else
        out = firstCodePoints(words[0], 2);
    // Two or more words give one character from each of the first two, a single word gives its
    // first two: "ali veli can" becomes "AV", "ali" becomes "AL".
    return out.toUpper();
}

} // namespace reference
