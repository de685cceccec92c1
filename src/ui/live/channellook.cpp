// SPDX-License-Identifier: GPL-3.0-or-later
#include "channellook.h"

#include "posterprovider.h"

#include <QQmlEngine>

#include <cmath>

namespace velmor::ui {

namespace {
// Supplies the colours, short texts, icon names and sizes with which channels and categories are
// drawn. All but the logo source follow from the arguments alone, with no state kept between
// calls. The logo source also depends on the QML engine: the poster provider is installed there
// before the address is built.
const QColor palette[ChannelLook::kPaletteSize] = {
    QColor(0x7F, 0x1D, 0x1D), QColor(0x14, 0x53, 0x2D), QColor(0x1E, 0x3A, 0x8A), QColor(0x58, 0x1C, 0x87),
    QColor(0x9A, 0x34, 0x12), QColor(0x13, 0x4E, 0x4A), QColor(0x83, 0x18, 0x43), QColor(0x3F, 0x3F, 0x46)};
}

// The result indexes the palette, so reordering its colours recolours existing channels. An empty
// name skips the loop and gives 2166136261 % 8 = 5.
int ChannelLook::paletteIndex(const QString& displayName) {
    quint32 h = 2166136261u;
    for (QChar c : displayName) {
        h ^= c.unicode();
        // The product is meant to wrap at 32 bits, which unsigned arithmetic defines; a signed
        // type would not do.
        h *= 16777619u;
    }
    return int(h % kPaletteSize);
}

QColor ChannelLook::initialsColor(const QString& displayName) {
    return palette[paletteIndex(displayName)];
}

QString ChannelLook::groupBadge(const QString& prefix) {
    // Cut between characters, never inside a surrogate pair.
    int units = 0;
    // A surrogate pair counts as one character but two units: a pair followed by "ABC" is cut
    // after 4 units, keeping the pair, A and B. A high surrogate at the very end counts as one
    // unit, so units never passes the size.
    for (int chars = 0; chars < 3 && units < prefix.size(); ++chars)
        units += prefix.at(units).isHighSurrogate() && units + 1 < prefix.size() ? 2 : 1;
    return prefix.left(units);
}

QString ChannelLook::categoryLine(const QString& prefix, const QString& categoryName) {
    if (categoryName.isEmpty()) return {};
    return prefix.isEmpty() ? categoryName : prefix + QStringLiteral(" · ") + categoryName;
}

QString ChannelLook::playAction(bool selected) {
    return selected ? QStringLiteral("Tam ekran izle") : QStringLiteral("İzle");
}

QString ChannelLook::favoriteAction(bool favorite) {
    return favorite ? QStringLiteral("Favorilerden çıkar") : QStringLiteral("Favorilere ekle");
}

// Every id not matched here gets the icon of the new ones, so ordinary category ids should not be
// passed in.
QString ChannelLook::virtualCategoryIcon(const QString& id) {
    if (id == QLatin1String("__all")) return QStringLiteral("live_tv");
    if (isFavorites(id)) return QStringLiteral("star");
    if (id == QLatin1String("__recent")) return QStringLiteral("history");
    return QStringLiteral("fiber_new");
}

bool ChannelLook::isFavorites(const QString& id) {
    return id == QLatin1String("__fav");
}

int ChannelLook::decodeSize(qreal size, qreal devicePixelRatio) {
    // Rounded up so that the decoded size is never below the drawn one: 33 at a ratio of 1.25 is
    // 41.25 and gives 42.
    return int(std::ceil(size * devicePixelRatio));
}

QString ChannelLook::logoSource(const QString& url) const {
    // Any engine that shows logos reads them through the provider, the application's and a tool's.
    PosterProvider::install(qmlEngine(this));
    return PosterProvider::sourceFor(url);
}

} // namespace velmor::ui
