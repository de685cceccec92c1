// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// "Bağlantıyı test et": whether and how fast the selected playlist's provider answers.
AbstractButton {
    id: row
    implicitHeight: 64
    enabled: !test.running
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: "Bağlantıyı test et"
    Accessible.description: test.subtitle
    onClicked: test.run()
    Keys.onReturnPressed: test.run()
    Accessible.onPressAction: test.run()
    Keys.onEnterPressed: test.run()
    readonly property color tone: test.tone === Tone.Good ? Theme.success
                                : test.tone === Tone.Slow ? Theme.info
                                : test.tone === Tone.Bad ? Theme.error : Theme.secondaryText
    ConnectionTestViewModel { id: test }
    background: Rectangle {
        color: row.hovered ? Theme.hoverOverlay : "transparent"
        border.width: row.visualFocus ? Theme.ringWidth : 0
        border.color: Theme.accent
        radius: 12
    }
    contentItem: RowLayout {
        spacing: 14
        Item {
            Layout.leftMargin: 16
            implicitWidth: 24
            implicitHeight: 24
            BusyIndicator { anchors.fill: parent; running: test.running; visible: test.running }
            Icon { anchors.fill: parent; visible: !test.running; name: test.icon; color: row.tone }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: "Bağlantıyı test et"
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                text: test.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: row.tone
                font.pixelSize: 13
            }
        }
    }
}
