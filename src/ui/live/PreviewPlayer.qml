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
    implicitHeight: width / Theme.videoAspect
    Layout.preferredHeight: width / Theme.videoAspect
    Layout.minimumHeight: width / Theme.videoAspect
    Accessible.role: Accessible.Button
    Accessible.name: hasChannel ? vm.currentName : "Bir kanal seç"
    // The "CANLI" badge over the picture, read too.
    Accessible.description: hasChannel ? "Canlı yayın" : ""

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: Theme.radiusLx
        color: Theme.black
        clip: true
        // A failed channel shows its error on black, not over the last frame of the one before.
        Item {
            id: host
            anchors.fill: parent
            visible: root.hasChannel && root.vm.playerError.length === 0
            Accessible.role: Accessible.Animation
            Accessible.name: root.vm.currentName
        }
        BodyText {
            anchors.centerIn: parent
            visible: !root.hasChannel
            text: "Bir kanal seç"
        }
        LoadingIndicator {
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
            width: parent.width - 2 * Theme.spaceL
            visible: root.vm.playerError.length > 0
            spacing: Theme.spaceS
            Icon { Layout.alignment: Qt.AlignHCenter; name: "signal_cellular_connected_no_internet_0_bar"; size: Theme.iconBig }
            Caption {
                Layout.fillWidth: true
                text: root.vm.playerError
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.text
            }
            VButton {
                Layout.alignment: Qt.AlignHCenter
                kind: VButton.Text
                text: "Tekrar dene"
                onClicked: root.vm.retry()
            }
        }
        Rectangle {
            visible: root.hasChannel
            x: Theme.spaceSm
            y: Theme.spaceSm
            width: live.implicitWidth + 16
            height: live.implicitHeight + 6
            radius: Theme.radiusS
            color: Theme.live
            Caption {
                id: live
                anchors.centerIn: parent
                text: "CANLI"
                color: Theme.white
                font.pixelSize: Theme.textLabel
                font.weight: Font.ExtraBold
            }
        }
        Icon {
            visible: root.hasChannel
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.spaceS
            name: "fullscreen"
            size: Theme.iconXxl
            color: Theme.onPictureDim
        }
    }
}
