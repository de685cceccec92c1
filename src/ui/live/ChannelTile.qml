// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic

// One row of a channel list: number, logo, name with its quality tag, optionally its category,
// the favourite star, and the full-screen mark on the playing row.
AbstractButton {
    id: tile
    property string channelId
    property int number
    property string displayName
    property string logo
    property string initials
    property string quality
    // The channel's archive holds past programmes.
    property bool archive: false
    property string prefix
    property string categoryName
    property bool favorite: false
    property bool selected: false
    property bool categoryLine: false
    // Right click (at the pointer) or long press (no position): the screen opens the item menu.
    signal menuRequested(var at)
    readonly property color ink: selected ? Theme.accentInk : Theme.text
    readonly property color dimInk: selected ? Theme.accentInkDim : Theme.secondaryText
    readonly property string categoryText: ChannelLook.categoryLine(prefix, categoryName)
    readonly property int numberWidth: 44
    readonly property int logoSize: 42
    height: 66
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: displayName
    Accessible.description: categoryText
    Keys.onReturnPressed: tile.clicked()
    Keys.onEnterPressed: tile.clicked()
    onPressAndHold: tile.menuRequested(null)

    background: Rectangle {
        radius: Theme.radiusL
        color: tile.selected ? Theme.accent : tile.hovered ? Theme.hoverOverlay : "transparent"
        FocusRing { shown: tile.visualFocus; ringRadius: Theme.radiusL; ringColor: tile.selected ? Theme.text : Theme.accent }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: mouse => tile.menuRequested(tile.mapToItem(null, mouse.x, mouse.y))
    }
    // Anchors instead of layouts: rows are rebuilt at scroll speed.
    contentItem: Item {}
    Item {
        anchors.fill: parent
        anchors.leftMargin: Theme.spaceSm
        anchors.rightMargin: Theme.spaceSm
        Caption {
            id: numberText
            width: tile.numberWidth
            anchors.verticalCenter: parent.verticalCenter
            text: tile.number
            color: tile.dimInk
            font.pixelSize: Theme.textCaption
        }
        ChannelLogo {
            id: logoBox
            x: tile.numberWidth
            anchors.verticalCenter: parent.verticalCenter
            size: tile.logoSize
            logo: tile.logo
            initials: tile.initials
            displayName: tile.displayName
        }
        Item {
            id: texts
            anchors.left: logoBox.right
            anchors.leftMargin: Theme.spaceM
            anchors.right: marks.left
            anchors.rightMargin: marks.width > 0 ? Theme.spaceS : 0
            anchors.verticalCenter: parent.verticalCenter
            height: categoryLabel.visible ? nameText.height + 2 + categoryLabel.height : nameText.height
            ValueText {
                id: nameText
                width: Math.min(implicitWidth, texts.width - (badge.visible ? badge.width + Theme.spaceXs : 0)
                                               - (tile.archive ? Theme.iconXs + Theme.spaceXs : 0))
                text: tile.displayName
                elide: Text.ElideRight
                color: tile.ink
            }
            QualityBadge {
                id: badge
                x: nameText.width + Theme.spaceXs
                anchors.verticalCenter: nameText.verticalCenter
                visible: tile.quality.length > 0
                text: tile.quality
                selected: tile.selected
            }
            Icon {
                objectName: "archiveMark"
                x: nameText.width + Theme.spaceXs + (badge.visible ? badge.width + Theme.spaceXs : 0)
                anchors.verticalCenter: nameText.verticalCenter
                visible: tile.archive
                name: "history"
                size: Theme.iconXs
                color: tile.selected ? tile.ink : Theme.accent
                Accessible.ignored: true
            }
            Caption {
                id: categoryLabel
                y: nameText.height + 2
                width: texts.width
                visible: tile.categoryLine && tile.categoryText.length > 0
                text: tile.categoryText
                elide: Text.ElideRight
                color: tile.dimInk
                font.pixelSize: Theme.textCaption
            }
        }
        Row {
            id: marks
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spaceXs
            Icon {
                visible: tile.favorite
                name: "star"
                size: Theme.iconS
                color: tile.selected ? Theme.accentInk : Theme.accent
            }
            Icon {
                visible: tile.selected
                name: "fullscreen"
                size: Theme.iconL
                color: Theme.accentInk
            }
        }
    }
}
