// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// The short group prefix in front of a category's name; a small gap without one.
Rectangle {
    property string text
    readonly property string shown: ChannelLook.groupBadge(text)
    implicitWidth: shown.length > 0 ? 32 : 4
    implicitHeight: 22
    radius: Theme.radiusSm
    color: shown.length > 0 ? Theme.panel : "transparent"
    border.width: shown.length > 0 ? 1 : 0
    border.color: Theme.border
    Accessible.ignored: true
    Caption {
        anchors.centerIn: parent
        text: parent.shown
        font.pixelSize: Theme.textLabel
        font.weight: Font.ExtraBold
        font.letterSpacing: Theme.badgeTracking
    }
}
