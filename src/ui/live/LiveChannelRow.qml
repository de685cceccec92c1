// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// A channel tile bound to a row of a channel list model: a tap goes to the live screen's rule
// (play it, or open the full-screen player when it already plays).
ChannelTile {
    id: row
    required property int index
    required property var model
    required property LiveViewModel vm
    required property var screen
    property int listName
    property bool recentsEntry: false
    signal tapped()
    width: ListView.view ? ListView.view.width : 0
    channelId: model.id
    number: model.number
    displayName: model.displayName
    logo: model.logo
    initials: model.initials
    quality: model.quality
    archive: model.archive
    prefix: model.prefix
    categoryName: model.categoryName
    favorite: model.favorite
    selected: model.id === vm.currentId
    onClicked: { row.tapped(); vm.tapChannel(channelId, listName) }
    onMenuRequested: at => screen.channelMenu(channelId, displayName, categoryName, favorite, selected,
                                              recentsEntry, listName, at)
}
