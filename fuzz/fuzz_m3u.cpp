// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist parser on any bytes: no crash, and the catalog is consistent with itself and with
// the parse of the decoded text.
#include "channel.h"
#include "m3uparser.h"

#include <QString>
#include <cstdint>

using namespace velmor;

namespace {
// Parses one input twice, as raw bytes and as decoded text, and traps on the first broken rule.
// The byte parse is checked alone first: category counts, ids, addresses and logos. Its items are
// then compared by position with those of the text parse, so the sizes must be found equal before
// the loop indexes both lists.
void check(bool ok) {
    if (!ok) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ChannelCatalog c = M3uParser::parseUtf8(bytes);
    qint64 counted = 0;
    for (const auto& cat : c.categories) {
        check(cat->count() > 0);
        counted += cat->count();
        (void)cat->displayKey();
        (void)cat->isAdult();
    }
    // The counts must add up to the item total, so an item left uncounted or counted twice shows
    // here.
    check(counted == c.items.size());
    for (qsizetype i = 0; i < c.items.size(); ++i) {
        const Channel& ch = *c.items[i];
        // Ids follow list order from one: the item at index 0 is m1.
        check(ch.id() == QStringLiteral("m%1").arg(i + 1));
        check(!ch.url().isEmpty());
        (void)ch.searchKey();
        (void)ch.initials();
        check(!ch.logo() || ch.logo()->startsWith(QLatin1String("http")));
    }
    const ChannelCatalog fromText = M3uParser::parse(QString::fromUtf8(bytes));
    check(fromText.items.size() == c.items.size() && fromText.categories.size() == c.categories.size());
    for (qsizetype i = 0; i < c.items.size(); ++i)
        check(fromText.items[i]->name() == c.items[i]->name() &&
              fromText.items[i]->url() == c.items[i]->url());
    return 0;
}
