// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The home tab's row of favourite channels, each a logo (or initials) over the name; right click,
// a long press or Menu offers to remove one.
ListView {
    id: favorites
    required property HomeViewModel vm
    required property ItemMenu menu
    // A channel was opened (in the live tab); focused, the row asks to be in view.
    signal channelOpened()
    signal revealRequested(Item item)
    readonly property int tileWidth: 72
    Layout.fillWidth: true
    Layout.preferredHeight: 104
    Layout.topMargin: Theme.spaceS
    orientation: ListView.Horizontal
    leftMargin: Theme.spaceL
    rightMargin: Theme.spaceL
    spacing: Theme.spaceMl
    clip: true
    keyNavigationEnabled: true
    boundsBehavior: Flickable.StopAtBounds
    model: favorites.vm.favoriteChannels
    onActiveFocusChanged: if (activeFocus) favorites.revealRequested(favorites)
    delegate: AbstractButton {
        id: tile
        required property int index
        required property var model
        width: favorites.tileWidth
        height: 100
        focus: ListView.isCurrentItem
        focusPolicy: Qt.StrongFocus
        text: model.displayName
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: open()
        Keys.onReturnPressed: open()
        Keys.onEnterPressed: open()
        Keys.onMenuPressed: menuFor(null)
        onClicked: open()
        onPressAndHold: menuFor(null)
        function open(): void {
            favorites.vm.openFavorite(model.id)
            favorites.channelOpened()
        }
        function menuFor(at: var): void {
            const id = model.id
            favorites.menu.show([{ icon: "star_outline", label: "Favorilerden çıkar", destructive: true,
                             run: () => { if (favorites.vm.removeFavorite(id)) ToastHost.showToast("Favorilerden çıkarıldı") } }],
                          at, model.displayName, "")
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: (point) => tile.menuFor(tile.mapToItem(null, point.position.x, point.position.y))
        }
        background: Item {}
        contentItem: Column {
            spacing: Theme.spaceXs
            ChannelBadge {
                anchors.horizontalCenter: parent.horizontalCenter
                source: tile.model.logo
                initials: tile.model.initials
                focused: tile.activeFocus
            }
            Caption {
                width: favorites.tileWidth
                horizontalAlignment: Text.AlignHCenter
                text: tile.model.displayName
                elide: Text.ElideRight
                color: Theme.text
                font.pixelSize: Theme.textCaption
            }
        }
    }

    // A channel's logo at size 60, or its initials when it has none or it cannot be loaded.
    component ChannelBadge: Rectangle {
        id: badge
        property string source
        property string initials
        property bool focused
        width: 60
        height: 60
        radius: Theme.radiusLx
        color: Theme.raised
        border.width: focused ? Theme.ringWidth : 1
        border.color: focused ? Theme.accent : Theme.border
        Image {
            id: logo
            anchors.fill: parent
            anchors.margins: Theme.spaceS
            source: ChannelLook.logoSource(badge.source)
            cache: false
            sourceSize.width: 88
            sourceSize.height: 88
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            visible: status === Image.Ready
        }
        Caption {
            anchors.centerIn: parent
            visible: logo.status !== Image.Ready
            text: badge.initials
            font.pixelSize: Theme.textTitle
            font.weight: Font.ExtraBold
        }
    }
}
