// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "guidepanelviewmodel.h"
#include "liveplayerviewmodel.h"
#include "liveviewmodel.h"
#include "numbertuner.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// The live tab's one wiring place: its view models as the screens make them, handed the catalog
// index, the application's state and the live player that LiveSource finds (the application's,
// or what a tool or test showing the screens alone has set there). The view models themselves
// reach for nothing; tests make them with their own parts. GUI thread only.

class WiredLiveViewModel : public velmor::ui::LiveViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(LiveViewModel)
public:
    explicit WiredLiveViewModel(QObject* parent = nullptr);
};

class WiredLivePlayerViewModel : public velmor::ui::LivePlayerViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(LivePlayerViewModel)
public:
    explicit WiredLivePlayerViewModel(QObject* parent = nullptr);
};

class WiredGuidePanelViewModel : public velmor::ui::GuidePanelViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(GuidePanelViewModel)
public:
    explicit WiredGuidePanelViewModel(QObject* parent = nullptr);
};

class WiredNumberTuner : public velmor::ui::NumberTuner {
    Q_OBJECT
    QML_NAMED_ELEMENT(NumberTuner)
public:
    explicit WiredNumberTuner(QObject* parent = nullptr);
};

} // namespace velmor::ui
