// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace velmor::ui {

// How a channel is drawn where the picture alone does not say it: the initials tile's colour, the
// group badge's text, the category line and the item menu's wording.
class ChannelLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    static constexpr int kPaletteSize = 8;

    // FNV-1a over the name's UTF-16 units: the same name gets the same colour on every run.
    static int paletteIndex(const QString& displayName);
    Q_INVOKABLE static QColor initialsColor(const QString& displayName);
    // First three characters; empty stays empty (the badge is then a small gap).
    Q_INVOKABLE static QString groupBadge(const QString& prefix);
    // "TR · Spor", or the name alone; empty when the category is unknown.
    Q_INVOKABLE static QString categoryLine(const QString& prefix, const QString& categoryName);
    Q_INVOKABLE static QString playAction(bool selected);
    Q_INVOKABLE static QString favoriteAction(bool favorite);
    // The glyph before a virtual category ("__all", "__fav", "__recent", the new ones).
    Q_INVOKABLE static QString virtualCategoryIcon(const QString& id);
    // The favourites category's icon is drawn in the accent colour.
    Q_INVOKABLE static bool isFavorites(const QString& id);
    // Logos are decoded at the pixels they are drawn with.
    Q_INVOKABLE static int decodeSize(qreal size, qreal devicePixelRatio);
    // The Image source of a logo address: through the poster provider, with its limits on bytes and
    // time and its bounded caches (installed on this singleton's engine when it has none yet);
    // empty for an empty address.
    Q_INVOKABLE QString logoSource(const QString& url) const;
};

} // namespace velmor::ui
