// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "homeshellviewmodel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// The shell's wiring: its tab switcher as the shell makes it, handed the live player's pause and
// resume. GUI thread only.
class WiredHomeShellViewModel : public velmor::ui::HomeShellViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(HomeShellViewModel)
public:
    explicit WiredHomeShellViewModel(QObject* parent = nullptr);
};

} // namespace velmor::ui
