// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// The quality tag (HD, FHD, 4K…) next to a channel's name.
Rectangle {
    property string text
    property bool selected: false
    readonly property color ink: selected ? Theme.accentInk : Theme.secondaryText
    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 2
    radius: Theme.radiusS
    color: "transparent"
    border.width: Theme.hairline
    border.color: Qt.rgba(ink.r, ink.g, ink.b, Theme.badgeBorderAlpha)
    Accessible.ignored: true
    Caption {
        id: label
        anchors.centerIn: parent
        text: parent.text
        color: parent.ink
        font.pixelSize: Theme.textLabel
        font.weight: Font.Bold
        font.letterSpacing: Theme.badgeTracking
    }
}
