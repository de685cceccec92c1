// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// A 3-unit ring drawn over its parent while the keyboard focus is inside it; after a mouse or
// touch interaction the owner passes shown = false and nothing is drawn.
Rectangle {
    property bool shown: parent ? parent.activeFocus : false
    property real ringRadius: Theme.radiusL
    property color ringColor: Theme.accent
    anchors.fill: parent
    z: 10
    // Not drawn at all while hidden: a grid holds dozens of rings.
    visible: shown
    radius: ringRadius
    color: "transparent"
    border.width: Theme.ringWidth
    border.color: shown ? ringColor : "transparent"
    Accessible.ignored: true
}
