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
    radius: 4
    color: "transparent"
    border.width: 1
    border.color: Qt.rgba(ink.r, ink.g, ink.b, 0.6)
    Accessible.ignored: true
    Text {
        id: label
        anchors.centerIn: parent
        text: parent.text
        textFormat: Text.PlainText
        color: parent.ink
        font.pixelSize: 10
        font.bold: true
        font.letterSpacing: 0.3
    }
}
