// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog.h"
#include "channel.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace velmor {

// Extended M3U text to a live catalog. Total: any input gives a catalog, in one pass.
class M3uParser {
public:
    static ChannelCatalog parse(const QString& text);
    // The same over the downloaded bytes; malformed UTF-8 reads as U+FFFD, as a decode first would.
    static ChannelCatalog parseUtf8(QByteArrayView utf8);
    // The same over bytes it may consume: their pages go back to the system behind the cursor, so a
    // large list does not hold its text and its records at once.
    static ChannelCatalog parseConsuming(QByteArray utf8);
    // The bytes after any leading white space (the parser's own reading of it, U+FEFF included).
    static QByteArrayView withoutLeadingSpace(QByteArrayView utf8);
    static qsizetype lastCommaOutsideQuotes(QStringView line);
    static qsizetype lastCommaOutsideQuotes(QByteArrayView line);

private:
    static ChannelCatalog read(QByteArrayView utf8, bool release);
};

} // namespace velmor
