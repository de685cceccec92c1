// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "homeviewmodel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// The home tab's one wiring place: its view model as the tab makes it, handed the application's
// state, its movie and series state and the live player. GUI thread only.
class WiredHomeViewModel : public velmor::ui::HomeViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(HomeViewModel)
public:
    explicit WiredHomeViewModel(QObject* parent = nullptr);
};

} // namespace velmor::ui
