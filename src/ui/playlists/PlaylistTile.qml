// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// One playlist: name, type and host; pressing it selects it; edit and delete at the right.
AbstractButton {
    id: tile
    // Filled from the playlist model's roles.
    required property int playlistId
    required property string name
    required property string subtitle
    required property bool selected
    signal editClicked()
    signal deleteClicked()
    implicitHeight: 72
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.description: subtitle
    Keys.onReturnPressed: clicked()
    Accessible.onPressAction: clicked()
    Keys.onEnterPressed: clicked()
    background: Rectangle {
        radius: Theme.radiusLx
        color: tile.selected ? Theme.raised : Theme.panel
        border.width: tile.visualFocus ? Theme.ringWidth : 1
        border.color: tile.visualFocus || tile.selected ? Theme.accent : Theme.border
    }
    contentItem: RowLayout {
        spacing: Theme.spaceS
        Icon {
            Layout.leftMargin: Theme.spaceMl
            name: tile.selected ? "radio_button_checked" : "playlist_play"
            color: tile.selected ? Theme.accent : Theme.secondaryText
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spaceHair
            ValueText {
                Layout.fillWidth: true
                text: tile.name
                elide: Text.ElideRight
            }
            Caption {
                Layout.fillWidth: true
                text: tile.subtitle
                elide: Text.ElideRight
            }
        }
        IconButton {
            iconName: "edit"
            tip: "Düzenle"
            iconColor: Theme.secondaryText
            onClicked: tile.editClicked()
        }
        IconButton {
            Layout.rightMargin: Theme.spaceXs
            iconName: "delete"
            tip: "Sil"
            iconColor: Theme.secondaryText
            onClicked: tile.deleteClicked()
        }
    }
}
