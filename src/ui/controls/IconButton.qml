// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic

// A round icon button; its tooltip text is also its accessible name.
ToolButton {
    id: control
    property string iconName
    property string tip
    property color iconColor: Theme.text
    implicitWidth: Theme.control
    implicitHeight: Theme.control
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: tip
    Keys.onReturnPressed: control.clicked()
    Accessible.onPressAction: control.clicked()
    Keys.onEnterPressed: control.clicked()
    ToolTip.visible: tip.length > 0 && enabled && (hovered || visualFocus) // none on a hidden overlay
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: tip
    contentItem: Icon {
        name: control.iconName
        color: control.iconColor
    }
    background: Rectangle {
        radius: width / 2
        color: control.hovered ? Theme.hoverOverlay : "transparent"
        border.width: control.visualFocus ? Theme.ringWidth : 0
        border.color: Theme.accent
    }
}
