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
    padding: Theme.spaceMl
    background: Rectangle {
        radius: Theme.radiusLx
        color: tile.hovered ? Theme.raised : Theme.panel
        FocusRing { shown: tile.visualFocus; ringRadius: Theme.radiusLx }
    }
    contentItem: RowLayout {
        spacing: Theme.spaceMl
        Icon { name: lock.tileIcon; color: lock.hasPin ? Theme.accent : Theme.secondaryText }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spaceHair
            ValueText {
                Layout.fillWidth: true
                text: lock.tileTitle
                elide: Text.ElideRight
            }
            Caption {
                Layout.fillWidth: true
                text: lock.tileSubtitle
                elide: Text.ElideRight
            }
        }
        Icon { name: "chevron_right" }
    }
}
