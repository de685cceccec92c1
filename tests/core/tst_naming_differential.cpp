// SPDX-License-Identifier: GPL-3.0-or-later
#include "naming.h"
#include "namingreference.h"
#include "title.h"

#include <QRandomGenerator>
#include <QTest>

using namespace velmor;

namespace {

// Names from the pieces providers combine, plus raw character soup around the patterns' edges.
// U+212A (Kelvin) and U+017F (long s) are left out: PCRE2's caseless matching folds them onto
// ASCII k and s, ECMAScript's does not, and our matchers follow ECMAScript.
class NameGenerator {
public:
    // The seed fixes the sequence, so a name that fails comes up again in the next run of the same
    // build.
    explicit NameGenerator(quint32 seed)
        : rng_(seed) {}

    // One name in four is raw soup. The others are put together from optional parts: a prefix, up
    // to three words, a year, up to two qualities, then separators and blanks around the whole.
    // All parts can be left out, so an empty name is possible too.
    QString next() {
        if (rng_.bounded(4) == 0) return soup();
        QString s;
        if (rng_.bounded(2)) s += pick(prefixes_);
        const int words = int(rng_.bounded(4));
        for (int i = 0; i < words; ++i) {
            if (!s.isEmpty()) s += pick(spaces_);
            s += pick(words_);
        }
        if (rng_.bounded(3) == 0) s += pick(spaces_) + pick(years_);
        const int tails = int(rng_.bounded(3));
        for (int i = 0; i < tails; ++i)
            s += pick(spaces_) + pick(qualities_);
        // The separator goes in front, and in half of these cases a second one, drawn separately,
        // goes behind.
        if (rng_.bounded(5) == 0)
            s = pick(separators_) + s + (rng_.bounded(2) ? pick(separators_) : QString());
        if (rng_.bounded(6) == 0) s = pick(spaces_) + s + pick(spaces_);
        return s;
    }

private:
    // The list must not be empty, since there would be no valid index to draw.
    QString pick(const QStringList& l) { return l[int(rng_.bounded(quint32(l.size())))]; }
    QString soup() {
        QString s;
        const int len = int(rng_.bounded(24));
        for (int i = 0; i < len; ++i)
            s += pick(chars_);
        return s;
    }

    QRandomGenerator rng_;
    const QStringList prefixes_ = QString::fromUtf8("TR:|TR |[UK] |DE - |(FR) |US -|tr: |TURKS: |VIP| |  AR "
                                                    ": |(de)|[TR]|Tr: |XX|:|ABCD)|AB - |UK-|| UK | ")
                                      .split(u'|');
    const QStringList words_ =
        QString::fromUtf8(
            "SHOW "
            "TV|Show|HABER|İSTANBUL|ISTANBUL|ıslak|Işık|ŞAMPİYON|Çocuk|ÇOCUK|BBC|ONE|HBO|TV8|INT|A|ab|XXX|"
            "Adult|18+|+18|18 +|YETİŞKİN|Yetişkin|erotik|PORN|Россия|Первый|قناة|東京|😀|𝐀𝐁𝐂|STRASSE|Straße|"
            "ǅemal|ŉ|ﬁlm|Ə|İ|ı|I|i|HD|SD|FHD|hd|4k|H.265|x|_|-|—|…|·|2024|1999|S01|B2B|ÀÉÎ|ñoño|ÆØÅ|Ǆ|ΣΑΣ")
            .split(u'|');
    // The text is split at each bar, so "(4K|HD)" gives the two pieces "(4K" and "HD)", each with
    // an unpaired bracket.
    const QStringList qualities_ = QString::fromUtf8("HD|FHD|UHD|4K|8K|SD|HEVC|H265|H.264|h.265|1080p|720P|"
                                                     "2160P|50FPS|60fps|RAW|YEDEK|Backup|HD+|(HD)|"
                                                     "[FHD]|( Yedek )|(4K|HD)|HDR|HDD|FPS")
                                       .split(u'|');
    const QStringList years_ =
        QString::fromUtf8("(2019)|[1999]|- 2020|2021|1899|(2030 )|20201|19999|(19)").split(u'|');
    // The bar is the splitting character and cannot be part of a piece, so the runs of bars are
    // added after the split. The single bar in chars_ is added the same way.
    const QStringList separators_ =
        QString::fromUtf8("=====|----|***|~~~|___|•••|###|--|==|-=-|!!!|- - -").split(u'|')
        << QStringLiteral("|||") << QStringLiteral("||");
    // Includes blanks on which definitions differ: U+FEFF is white space in ECMAScript and U+0085
    // is not, while Unicode has it the other way round.
    const QStringList spaces_ = {QStringLiteral(" "),   QStringLiteral("  "),   QStringLiteral("\t"),
                                 QString(QChar(0xA0)),  QString(QChar(0x2028)), QString(QChar(0xFEFF)),
                                 QString(QChar(0x85)),  QString(QChar(0x3000)), QStringLiteral("\r\n"),
                                 QStringLiteral(" - "), QStringLiteral(" | ")};
    const QStringList chars_ = QString::fromUtf8("a|A|z|Z|T|R|H|D|S|K|P|F|U|E|V|C|X|x|1|8|0|2|9|6|5|4|+|-|_|="
                                                 "|#|*|~|•|(|)|[|]|:|.|İ|ı|ş|Ş|ç|é|ß|Ы|ن|😀|"
                                                 "𝐀")
                                   .split(u'|')
                               << QStringLiteral("|") << QStringLiteral(" ") << QStringLiteral("\n")
                               << QStringLiteral("\r") << QString(QChar(0x2029)) << QString(QChar(0xA0))
                               << QString(QChar(0x85)) << QString(QChar(0xFEFF)) << QStringLiteral("\t");
};

QString show(const QString& s) {
    QString out;
    for (QChar c : s)
        out += c.unicode() < 0x20 || c.unicode() > 0x7e
                   ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'))
                   : QString(c);
    return out;
}

} // namespace

// Two steps that build on each other: the first slot checks that the reference patterns keep their
// ECMAScript meaning, the second uses the reference to judge the hand-written matchers. If the
// first fails, differences in the second say little.
class TestNamingDifferential : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void patternsTranslateFaithfully() {
        // The translation itself: \s gets ECMAScript's set, "." stops at line terminators, "$" is the end.
        QRegularExpression ws(reference::ecmaToPcre(QStringLiteral("^\\s$")));
        QVERIFY(ws.match(QString(QChar(0xFEFF))).hasMatch());
        QVERIFY(!ws.match(QString(QChar(0x85))).hasMatch());
        QRegularExpression dot(reference::ecmaToPcre(QStringLiteral("^.$")));
        QVERIFY(!dot.match(QStringLiteral("\r")).hasMatch());
        QVERIFY(dot.match(QString(QChar(0x85))).hasMatch());
        // In PCRE a plain "$" also matches before a final line break, so the translation has to
        // rule that out.
        QRegularExpression end(reference::ecmaToPcre(QStringLiteral("a$")));
        QVERIFY(!end.match(QStringLiteral("a\n")).hasMatch());
    }

    void handWrittenMatchersAgreeWithPatterns() {
        NameGenerator gen(20261222);
        // An unset variable, or one that is not a positive number, gives 150000 names; a larger
        // value makes a longer run.
        const int count = qEnvironmentVariableIntValue("VELMOR_DIFF_COUNT") > 0
                              ? qEnvironmentVariableIntValue("VELMOR_DIFF_COUNT")
                              : 150000;
        // These edge cases are tested in each run, whatever the generator draws.
        QStringList names = {QString(),
                             QStringLiteral(" "),
                             QStringLiteral("\t\n"),
                             QStringLiteral("TR:"),
                             QStringLiteral("HD"),
                             QStringLiteral("|||"),
                             QStringLiteral("+18")};
        for (int i = 0; i < count; ++i)
            names << gen.next();
        int failures = 0;
        // Generic, as the results have different types. Reporting stops after 21 differences, so a
        // final count of 21 means 21 or more.
        auto check = [&](const char* what, const QString& in, const auto& got, const auto& want) {
            if (got == want || failures > 20) return;
            ++failures;
            qWarning().noquote() << what << "differs for" << show(in);
        };
        for (const QString& n : names) {
            // Both modes are compared, since strip decides whether the quality is taken out of the
            // name.
            for (bool strip : {true, false}) {
                const ParsedName a = parseName(n, strip), b = reference::parseName(n, strip);
                check("parseName", n, a, b);
            }
            check("smartCase", n, smartCase(n), reference::smartCase(n));
            check("foldForSearch", n, foldForSearch(n), reference::foldForSearch(n));
            check("looksAdult", n, looksAdult(n), reference::looksAdult(n));
            check("isSeparatorName", n, isSeparatorName(n), reference::isSeparatorName(n));
            check("Title.parse", n, Title::parse(n), reference::title(n));
            check("initials", n, initialsOf(n), reference::initials(n));
        }
        // The one assertion comes after the loop, so a run lists several differing names instead
        // of ending at the first.
        QCOMPARE(failures, 0);
    }
};

QTEST_GUILESS_MAIN(TestNamingDifferential)
#include "tst_naming_differential.moc"
