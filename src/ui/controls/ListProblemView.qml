// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Shown instead of a list when the selected playlist failed to load.
Flickable {
    id: root
    property string message
    property bool expired: false
    signal retry()
    contentHeight: Math.max(height, column.implicitHeight + 48)
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    ColumnLayout {
        id: column
        width: Math.min(root.width - 48, 460)
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(24, (root.height - implicitHeight) / 2)
        spacing: 0
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 64
            height: 64
            radius: 32
            color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
            readonly property color tone: root.expired ? Theme.error : Theme.secondaryText
            Icon {
                anchors.centerIn: parent
                size: 30
                name: CommonText.problemIcon(root.expired)
                color: parent.tone
            }
        }
        Text {
            Layout.topMargin: 16
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            text: CommonText.problemTitle(root.expired)
            color: Theme.text
            font.pixelSize: 19
            font.weight: 800
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            Layout.topMargin: 8
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            text: root.message
            color: Theme.secondaryText
            font.pixelSize: 15
            lineHeight: 1.45
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Flow {
            Layout.topMargin: 20
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: column.width
            spacing: 12
            VButton {
                text: CommonText.problemButton(root.expired)
                iconName: "playlist_play"
                onClicked: Navigator.openPlaylists()
            }
            VButton {
                kind: VButton.Outlined
                text: "Tekrar dene"
                iconName: "refresh"
                onClicked: root.retry()
            }
        }
    }
}
