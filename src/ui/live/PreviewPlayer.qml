// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The small live picture: the one video of the live player (moved here from the full-screen page
// and back), the "CANLI" badge, buffering and error states. A click opens the full-screen player;
// the error's "Tekrar dene" stays reachable above the click layer.
Item {
    id: root
    required property LiveViewModel vm
    // The live screen: it learns where the video goes.
    required property var screen
    Component.onCompleted: screen.previewHost = host
    Component.onDestruction: if (screen.previewHost === host) screen.previewHost = null
    readonly property bool hasChannel: vm.currentId.length > 0
    // Where the video item is put while this box shows it.
    readonly property Item videoHost: host
    signal open()
    implicitWidth: 640
    implicitHeight: width / 1.7777777777777777
    Layout.preferredHeight: width / 1.7777777777777777
    Layout.minimumHeight: width / 1.7777777777777777
    Accessible.role: Accessible.Button
    Accessible.name: hasChannel ? vm.currentName : "Bir kanal seç"
    // The "CANLI" badge over the picture, read too.
    Accessible.description: hasChannel ? "Canlı yayın" : ""

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 14
        color: "black"
        clip: true
        Item {
            id: host
            anchors.fill: parent
            visible: root.hasChannel
            Accessible.role: Accessible.Animation
            Accessible.name: root.vm.currentName
        }
        Text {
            anchors.centerIn: parent
            visible: !root.hasChannel
            text: "Bir kanal seç"
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 15
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: root.hasChannel && root.vm.playerError.length === 0 && root.vm.buffering
            running: visible
            palette.dark: Theme.accent
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.hasChannel
            cursorShape: root.hasChannel ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: root.open()
        }
        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width - 32
            visible: root.vm.playerError.length > 0
            spacing: 8
            Icon { Layout.alignment: Qt.AlignHCenter; name: "signal_cellular_connected_no_internet_0_bar"; size: 32 }
            Text {
                Layout.fillWidth: true
                text: root.vm.playerError
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.text
                font.pixelSize: 14
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            VButton {
                Layout.alignment: Qt.AlignHCenter
                kind: "text"
                text: "Tekrar dene"
                onClicked: root.vm.retry()
            }
        }
        Rectangle {
            visible: root.hasChannel
            x: 10
            y: 10
            width: live.implicitWidth + 16
            height: live.implicitHeight + 6
            radius: 5
            color: "#DC2626"
            Text {
                id: live
                anchors.centerIn: parent
                text: "CANLI"
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 11
                font.weight: 800
            }
        }
        Icon {
            visible: root.hasChannel
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            name: "fullscreen"
            size: 26
            color: Qt.rgba(1, 1, 1, 0.7)
        }
    }
}
