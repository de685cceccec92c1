// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modes.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// Wording and choices shared by the root view and the common views.
class CommonText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // Which root view a phase shows.
    Q_INVOKABLE static velmor::ui::RootView::Value rootView(velmor::ui::StartPhase::Value phase);
    // The view's name in the start-up log: "splash", "firstRun", "shell" or "error".
    static QString rootViewName(RootView::Value view);
    Q_INVOKABLE static QString errorText(const QString& error);
    // Capitals by the Turkish rules, for every upper-cased label: "i" becomes "İ", "ı" becomes "I".
    Q_INVOKABLE static QString upperTr(const QString& label);

    // The list problem view, for an expired provider account or any other failure.
    Q_INVOKABLE static QString problemTitle(bool expired);
    Q_INVOKABLE static QString problemIcon(bool expired);
    Q_INVOKABLE static QString problemButton(bool expired);
};

} // namespace velmor::ui
