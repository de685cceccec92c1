// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appstate.h"
#include "categorylistmodel.h"
#include "categoryswitchmodel.h"
#include "channellistmodel.h"
#include "mpvplayer.h"
#include "playback.h"
#include "vodstate.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The state and player types below src/ui, known to QML by their real types so that qmllint checks
// what a screen reads from them and a property can name them. None is made from QML.
namespace velmor::ui::foreign {

struct AppState {
    Q_GADGET
    QML_FOREIGN(velmor::AppState)
    QML_NAMED_ELEMENT(AppState)
    QML_UNCREATABLE("made by the application")
};

struct Playback {
    Q_GADGET
    QML_FOREIGN(velmor::Playback)
    QML_NAMED_ELEMENT(Playback)
    QML_UNCREATABLE("made by the application")
};

struct VodState {
    Q_GADGET
    QML_FOREIGN(velmor::VodState)
    QML_NAMED_ELEMENT(VodState)
    QML_UNCREATABLE("made by the application")
};

struct MpvPlayer {
    Q_GADGET
    QML_FOREIGN(velmor::MpvPlayer)
    QML_NAMED_ELEMENT(MpvPlayer)
    QML_UNCREATABLE("made by the application")
};

struct ChannelListModel {
    Q_GADGET
    QML_FOREIGN(velmor::ChannelListModel)
    QML_NAMED_ELEMENT(ChannelListModel)
    QML_UNCREATABLE("made by the application")
};

struct CategoryListModel {
    Q_GADGET
    QML_FOREIGN(velmor::CategoryListModel)
    QML_NAMED_ELEMENT(CategoryListModel)
    QML_UNCREATABLE("made by the application")
};

struct CategorySwitchModel {
    Q_GADGET
    QML_FOREIGN(velmor::CategorySwitchModel)
    QML_NAMED_ELEMENT(CategorySwitchModel)
    QML_UNCREATABLE("made by the application")
};

} // namespace velmor::ui::foreign
