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
    static qsizetype lastCommaOutsideQuotes(QStringView line);
    static qsizetype lastCommaOutsideQuotes(QByteArrayView line);
};

} // namespace velmor
