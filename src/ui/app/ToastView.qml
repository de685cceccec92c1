// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// Where toasts and snackbars appear: above everything, 16 from the sides and the bottom.
Rectangle {
    id: root
    readonly property bool shown: ToastHost.shown
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: Theme.spaceL
    width: Math.min(parent.width - 2 * Theme.spaceL, label.implicitWidth + 40)
    height: label.implicitHeight + 28
    radius: Theme.radiusL
    color: Theme.floating
    z: 1000
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: Theme.quickMs } }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: ToastHost.text
    Caption {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.parent.width - 72)
        text: ToastHost.text
        wrapMode: Text.WordWrap
        color: Theme.text
        Accessible.ignored: true
    }
}
