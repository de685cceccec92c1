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
    contentHeight: Math.max(height, column.implicitHeight + 2 * Theme.spaceXxl)
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    ColumnLayout {
        id: column
        width: Math.min(root.width - 2 * Theme.spaceXxl, 460)
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(Theme.spaceXxl, (root.height - implicitHeight) / 2)
        spacing: 0
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 64
            height: 64
            radius: 32
            color: Qt.rgba(tone.r, tone.g, tone.b, Theme.tintAlpha)
            readonly property color tone: root.expired ? Theme.error : Theme.secondaryText
            Icon {
                anchors.centerIn: parent
                size: Theme.iconBig
                name: CommonText.problemIcon(root.expired)
                color: parent.tone
            }
        }
        Heading {
            Layout.topMargin: Theme.spaceL
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: CommonText.problemTitle(root.expired)
        }
        BodyText {
            Layout.topMargin: Theme.spaceS
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.message
            lineHeight: Theme.lineRelaxed
        }
        Flow {
            Layout.topMargin: Theme.spaceXl
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: column.width
            spacing: Theme.spaceM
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
