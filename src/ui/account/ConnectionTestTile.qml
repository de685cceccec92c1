// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// "Bağlantıyı test et": whether and how fast the selected playlist's provider answers.
AbstractButton {
    id: row
    implicitHeight: Theme.barHeight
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
        radius: Theme.radiusL
    }
    contentItem: RowLayout {
        spacing: Theme.spaceMl
        Item {
            Layout.leftMargin: Theme.spaceL
            implicitWidth: Theme.iconXl
            implicitHeight: Theme.iconXl
            LoadingIndicator { anchors.fill: parent; running: test.running; visible: test.running }
            Icon { anchors.fill: parent; visible: !test.running; name: test.icon; color: row.tone }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spaceHair
            ValueText {
                text: "Bağlantıyı test et"
            }
            Caption {
                Layout.fillWidth: true
                text: test.subtitle
                wrapMode: Text.WordWrap
                color: row.tone
            }
        }
    }
}
