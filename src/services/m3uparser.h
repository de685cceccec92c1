#pragma once

#include "catalog.h"
#include "channel.h"

#include <QString>
#include <QStringView>

namespace velmor {

// Extended M3U text to a live catalog. Total: any text gives a catalog, in one pass.
class M3uParser {
public:
    static ChannelCatalog parse(const QString& text);
    static qsizetype lastCommaOutsideQuotes(QStringView line);
};

} // namespace velmor
