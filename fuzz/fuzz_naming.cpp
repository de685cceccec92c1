// SPDX-License-Identifier: GPL-3.0-or-later
// Name rules on any text: no crash, no sanitizer report, and the invariants the screens rely on.
#include "channel.h"
#include "naming.h"
#include "title.h"

#include <QString>
#include <cstdint>
#include <cstring>

using namespace velmor;

namespace {

// Runs the name functions on each input twice, once decoded from UTF-8 and once taken as raw
// UTF-16 units. Both texts go through exercise, which checks the shape of the results and that two
// ways of searching agree. Results cast to void have no rule to test; those calls are there to run
// the code.
void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Accepts a-z, 0-9 and single spaces between them; the empty key passes too. "show tv" is fine,
// while "show  tv" fails at the second space because the one before it is also a space.
bool foldedShape(const QByteArray& k) {
    for (qsizetype i = 0; i < k.size(); ++i) {
        const char c = k[i];
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum && !(c == ' ' && i > 0 && i + 1 < k.size() && k[i - 1] != ' ')) return false;
    }
    return true;
}

void exercise(const QString& s) {
    for (bool strip : {true, false}) {
        const ParsedName p = parseName(s, strip);
        check(!p.prefix || (p.prefix->size() >= 2 && p.prefix->size() <= 4));
        // Quality may be split off only when stripping was asked for.
        check(strip || !p.quality);
    }
    check(smartCase(s).size() >= 0);
    check(foldedShape(foldForSearch(s)));
    (void)looksAdult(s);
    (void)isSeparatorName(s);
    (void)upperTr(s);
    (void)lowerTr(s);
    const Title t = Title::parse(s);
    check(!t.year || (*t.year >= 1900 && *t.year <= 2099));
    check(!initialsOf(s).isEmpty());
    const QList<std::shared_ptr<const Channel>> items = {
        std::make_shared<const Channel>(QStringLiteral("m1"), 1, s, std::nullopt, QString(), QString()),
        std::make_shared<const Channel>(QStringLiteral("m2"), 2, QStringLiteral("Show TV"), std::nullopt,
                                        QString(), QString())};
    const auto scan = rankSearch(items, s, {QStringLiteral("m2")});
    const auto indexed = SearchIndex<Channel>(items).rank(s, {QStringLiteral("m2")});
    // The linear scan and the index must return the same result for the same items and query.
    check(scan == indexed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    exercise(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    // the same bytes as UTF-16 units: lone surrogates and all
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    // An odd last byte is dropped: 5 bytes give 2 units and copy 4. Copying also avoids reading
    // 16-bit units from an unaligned address.
    std::memcpy(units.data(), data, (size / 2) * 2);
    exercise(units);
    return 0;
}
