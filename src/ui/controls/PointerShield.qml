// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// Put inside a page, sheet or player that covers others: it lies under the page's own content
// (z below its parent) and takes every press, wheel turn and hover the page leaves, so nothing
// underneath reacts to a pointer aimed at the page on top. A tap handler on the page itself must
// grab its press (gesturePolicy WithinBounds): a passive grab lets the press go on underneath.
MouseArea {
    anchors.fill: parent
    z: -1
    acceptedButtons: Qt.AllButtons
    hoverEnabled: true
    onWheel: (wheel) => { wheel.accepted = true }
    Accessible.ignored: true
}
