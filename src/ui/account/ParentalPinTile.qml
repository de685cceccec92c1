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
            Text {
                Layout.fillWidth: true
                text: lock.tileTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.text
                font.pixelSize: Theme.textBody
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                text: lock.tileSubtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.secondaryText
                font.pixelSize: Theme.textSmall
            }
        }
        Icon { name: "chevron_right" }
    }
}
