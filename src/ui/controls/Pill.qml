// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// A short label on a stadium-shaped ground.
Rectangle {
    property alias text: label.text
    property color textColor: Theme.text
    property color fill: Theme.raised
    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: fill
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text
    Caption {
        id: label
        anchors.centerIn: parent
        font.pixelSize: Theme.textCaption
        font.weight: Font.Bold
        color: parent.textColor
        Accessible.ignored: true
    }
}
