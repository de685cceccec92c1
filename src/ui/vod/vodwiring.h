// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "continuerowmodel.h"
#include "voddetailviewmodel.h"
#include "vodplayersession.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// The movie and series screens' wiring place: the view models as the screens make them, handed
// the shared feed (VodFeed's singleton), and the player session also the live player it pauses
// and the window it makes full screen. GUI thread only.

class WiredVodDetailViewModel : public velmor::ui::VodDetailViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(VodDetailViewModel)
public:
    explicit WiredVodDetailViewModel(QObject* parent = nullptr);
};

class WiredContinueRowModel : public velmor::ui::ContinueRowModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ContinueRowModel)
public:
    explicit WiredContinueRowModel(QObject* parent = nullptr);
};

class WiredVodPlayerSession : public velmor::ui::VodPlayerSession {
    Q_OBJECT
    QML_NAMED_ELEMENT(VodPlayerSession)
public:
    explicit WiredVodPlayerSession(QObject* parent = nullptr);
};

} // namespace velmor::ui
