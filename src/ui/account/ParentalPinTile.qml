// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The account screen's row that creates, changes or removes the parental PIN.
ItemDelegate {
    id: tile
    ParentalLock { id: lock }
    PinDialog { lock: lock }
    text: lock.tileTitle
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: lock.tileTitle
    Accessible.description: lock.tileSubtitle
    Keys.onReturnPressed: lock.tapTile()
    Keys.onEnterPressed: lock.tapTile()
    onClicked: lock.tapTile()
    padding: 14
    background: Rectangle {
        radius: 14
        color: tile.hovered ? Theme.raised : Theme.panel
        FocusRing { shown: tile.visualFocus; ringRadius: 14 }
    }
    contentItem: RowLayout {
        spacing: 14
        Icon { name: lock.tileIcon; color: lock.hasPin ? Theme.accent : Theme.secondaryText }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: lock.tileTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.text
                font.pixelSize: 15
                font.weight: 600
            }
            Text {
                Layout.fillWidth: true
                text: lock.tileSubtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.secondaryText
                font.pixelSize: 13
            }
        }
        Icon { name: "chevron_right" }
    }
}
