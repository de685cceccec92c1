// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace velmor::ui {

// Poster placeholders and card sizes. The tint comes from a fixed string hash (FNV-1a over the
// UTF-16 code units), so a title keeps its colour across runs, unlike qHash, which is seeded.
class PosterLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr int kPaletteSize = 8;
    static constexpr int kDecodeWidth = 360;

    static PosterLook* create(QQmlEngine*, QJSEngine*) { return new PosterLook; }

    static quint32 stableHash(const QString& text);
    static int paletteIndex(const QString& text);
    static QColor tint(const QString& text);
    // Width × 1.5 for the 2:3 poster, the text gap (6 px and 2 px of air), the title and subtitle lines.
    static double cardHeight(double textScale, double width);

    Q_INVOKABLE QColor tintFor(const QString& text) const { return tint(text); }
    Q_INVOKABLE QColor shadeOf(const QColor& tint) const; // 55 % towards black
    Q_INVOKABLE double heightFor(double textScale, double width) const {
        return cardHeight(textScale, width);
    }
    Q_INVOKABLE int decodeWidth() const { return kDecodeWidth; }
    // The Image source that loads a poster address through the poster provider.
    Q_INVOKABLE QString posterSource(const QString& url) const;
    // True when the engine's poster provider holds the poster decoded at that width, so that a
    // card can show it at once instead of waiting to be settled.
    Q_INVOKABLE bool hasPoster(const QString& url, int width) const;
};

} // namespace velmor::ui
