// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// The one layout breakpoint: windows at least 900 wide get the wide arrangements.
class VBreakpoints : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int expandedWidth READ expandedWidth CONSTANT)
public:
    using QObject::QObject;
    static constexpr int kExpandedWidth = 900;
    int expandedWidth() const { return kExpandedWidth; }
    Q_INVOKABLE static bool isExpanded(qreal width) { return width >= kExpandedWidth; }
};

} // namespace velmor::ui
