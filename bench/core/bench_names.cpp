// SPDX-License-Identifier: GPL-3.0-or-later
// Each name function on 1 MB names of the shapes that hurt text scanners most: long runs of white
// space, endless quality tails, words by the hundred thousand, expanding folds. Every figure should
// stay far below 100 ms; a quadratic path shows up as seconds or minutes.
#include "channel.h"
#include "m3uparser.h"
#include "naming.h"
#include "title.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmor;

namespace {

const qsizetype kUnits = qEnvironmentVariableIntValue("VELMOR_NAME_UNITS") > 0
                             ? qEnvironmentVariableIntValue("VELMOR_NAME_UNITS")
                             : 1024 * 1024; // UTF-16 units of each name

QString repeated(QStringView piece, qsizetype units = kUnits) {
    QString s;
    s.reserve(units + piece.size());
    while (s.size() < units)
        s.append(piece);
    return s;
}

QString between(QStringView head, QChar filler, QStringView tail) {
    QString s = head.toString();
    s.append(QString(kUnits - head.size() - tail.size(), filler));
    s.append(tail);
    return s;
}

struct Shape {
    const char* what;
    QString text;
};

std::vector<Shape> shapes() {
    return {
        {"A, spaces, B", between(u"A", u' ', u"B")},
        {"A, tabs, B", between(u"A", u'\t', u"B")},
        {"A, U+3000, B", between(u"A", QChar(0x3000), u"B")},
        {"spaces, HD", between(u"", u' ', u"HD")},
        {"HD, spaces, x", between(u"HD", u' ', u"x")},
        {"only spaces", QString(kUnits, u' ')},
        {"HD HD HD ...", repeated(u"HD ")},
        {"(HD) [4K] ...", repeated(u"(HD) [4K] ")},
        {"( ( ( ...", repeated(u"( ")},
        {"H.26 H.26 ...", repeated(u"H.26 ")},
        {"FHD+ x ...", repeated(u"FHD+ x ")},
        {"TR: then spaces", between(u"TR: ", u' ', u"x")},
        {"| [ ( spaces", between(u"|[(", u' ', u"ab")},
        {"a b c ...", repeated(u"a ")},
        {"ABC DEF ...", repeated(u"ABC DEF ")},
        {"İSTANBUL ...", repeated(u"İSTANBUL ")},
        {"ßßß ...", repeated(u"ß")},
        {"a+ + + ...", repeated(u"a+ ")},
        {"18 spaces +", between(u"x 18", u' ', u"+")},
        {"+ spaces 18", between(u"a+", u' ', u"18")},
        {"---, spaces", between(u"---", u' ', u"x")},
        {"-|:- ...", repeated(u"-|: ")},
        {"digits", repeated(u"1234567890")},
        {"year tail", between(u"Film", u' ', u"(2020)")},
        {"- ( [ ... 2020", repeated(u"- ( [ ") + QStringLiteral("2020")},
        {"surrogate pairs", repeated(u"\U0001F600")},
        {"lone surrogates", QString(kUnits, QChar(0xD800))},
        {"U+FFFD", QString(kUnits, QChar(0xFFFD))},
    };
}

struct Function {
    const char* what;
    std::function<qsizetype(const QString&)> run;
};

std::vector<Function> functions() {
    return {
        {"parseName", [](const QString& s) { return parseName(s).name.size(); }},
        {"parseName(no quality)", [](const QString& s) { return parseName(s, false).name.size(); }},
        {"smartCase", [](const QString& s) { return smartCase(s).size(); }},
        {"upperTr", [](const QString& s) { return upperTr(s).size(); }},
        {"lowerTr", [](const QString& s) { return lowerTr(s).size(); }},
        {"foldForSearch", [](const QString& s) { return foldForSearch(s).size(); }},
        {"looksAdult", [](const QString& s) { return qsizetype(looksAdult(s)); }},
        {"isSeparatorName", [](const QString& s) { return qsizetype(isSeparatorName(s)); }},
        {"initialsOf", [](const QString& s) { return initialsOf(s).size(); }},
        {"Title::parse", [](const QString& s) { return Title::parse(s).name.size(); }},
        {"search query", [](const QString& s) { return qsizetype(detail::SearchQuery(s).words.size()); }},
        {"channel record",
         [](const QString& s) {
             const Channel c(QStringLiteral("m1"), 1, s, std::nullopt, QString(), QString());
             return c.displayName().size() + c.searchKey().size() + c.initials().size();
         }},
        {"m3u entry",
         [](const QString& s) {
             const QByteArray text =
                 "#EXTM3U\n#EXTINF:-1 group-title=\"" + s.toUtf8() + "\"," + s.toUtf8() + "\nhttp://h/1\n";
             return M3uParser::parseUtf8(text).items.size();
         }},
    };
}

} // namespace

int main() {
    const auto all = shapes();
    const auto fns = functions();
    double worst = 0;
    const char* worstWhat = "";
    const char* worstShape = "";
    std::printf("%-22s", "ms per 1 MB name");
    for (const Function& f : fns)
        std::printf(" %s |", f.what);
    std::printf("\n");
    for (const Shape& shape : all) {
        std::printf("%-22s", shape.what);
        for (const Function& f : fns) {
            std::vector<double> ms;
            for (int run = 0; run < 3; ++run) {
                QElapsedTimer t;
                t.start();
                const qsizetype r = f.run(shape.text);
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
                if (r < 0) return 1;
            }
            std::sort(ms.begin(), ms.end());
            const double m = ms[1];
            if (m > worst) worst = m, worstWhat = f.what, worstShape = shape.what;
            std::printf(" %.1f", m);
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    std::printf("slowest: %s on \"%s\", %.1f ms median (target < 100 ms for any 1 MB name)\n", worstWhat,
                worstShape, worst);
    return 0;
}
