// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace velmor::ui {

// Layout numbers that view models compute with and screens draw with, stated once: C++ reads the
// constants, QML the properties of the singleton.
class VMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int expandedWidth READ expandedWidth CONSTANT)
    Q_PROPERTY(int mediumWidth READ mediumWidth CONSTANT)
    Q_PROPERTY(int pageMargin READ pageMargin CONSTANT)
    Q_PROPERTY(int gridGap READ gridGap CONSTANT)
    Q_PROPERTY(int gridRowGap READ gridRowGap CONSTANT)
    Q_PROPERTY(int cardTargetWidth READ cardTargetWidth CONSTANT)
    Q_PROPERTY(double posterAspect READ posterAspect CONSTANT)
    Q_PROPERTY(int cardTextGap READ cardTextGap CONSTANT)
    Q_PROPERTY(int cardTitleSize READ cardTitleSize CONSTANT)
    Q_PROPERTY(int cardSubtitleSize READ cardSubtitleSize CONSTANT)
    Q_PROPERTY(int sideColumnMin READ sideColumnMin CONSTANT)
    Q_PROPERTY(int sideColumnMax READ sideColumnMax CONSTANT)
public:
    using QObject::QObject;
    static VMetrics* create(QQmlEngine*, QJSEngine*) { return new VMetrics; }

    // Breakpoints: at least this wide gets the wide (and medium) arrangements.
    static constexpr int kExpandedWidth = 900;
    static constexpr int kMediumWidth = 600;
    // The margin of a page's content to the window's edges (the poster browser, its bars).
    static constexpr int kPageMargin = 16;
    // The poster grid: the gap between columns and rows, and the width a card aims at.
    static constexpr int kGridGap = 12;
    static constexpr int kGridRowGap = 18;
    static constexpr int kCardTargetWidth = 150;
    // A poster is 2:3: its height is its width times this.
    static constexpr double kPosterAspect = 1.5;
    // A poster card below its picture: the gap, then a title and a subtitle line.
    static constexpr int kCardTextGap = 8;
    static constexpr int kCardTitleSize = 13;
    static constexpr int kCardSubtitleSize = 12;
    static constexpr double kCardLineHeight = 1.35;
    // The live tab's side column: a share of the window between these widths.
    static constexpr int kSideColumnMin = 280;
    static constexpr int kSideColumnMax = 380;
    static constexpr double kSideColumnShare = 0.44;

    int expandedWidth() const { return kExpandedWidth; }
    int mediumWidth() const { return kMediumWidth; }
    int pageMargin() const { return kPageMargin; }
    int gridGap() const { return kGridGap; }
    int gridRowGap() const { return kGridRowGap; }
    int cardTargetWidth() const { return kCardTargetWidth; }
    double posterAspect() const { return kPosterAspect; }
    int cardTextGap() const { return kCardTextGap; }
    int cardTitleSize() const { return kCardTitleSize; }
    int cardSubtitleSize() const { return kCardSubtitleSize; }
    int sideColumnMin() const { return kSideColumnMin; }
    int sideColumnMax() const { return kSideColumnMax; }
    Q_INVOKABLE static bool isExpanded(qreal width) { return width >= kExpandedWidth; }
};

} // namespace velmor::ui
