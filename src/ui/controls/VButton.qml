// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic

// The filled, outlined and text buttons. Enter and Return press it like Space does.
Button {
    id: control
    enum Kind { Filled, Outlined, Text }
    property int kind: VButton.Filled
    property string iconName
    property bool busy: false
    // An action that removes something: drawn in the error colour.
    property bool destructive: false
    readonly property bool filled: kind === VButton.Filled
    readonly property bool outlined: kind === VButton.Outlined
    readonly property color labelColor: filled ? Theme.accentInk : destructive ? Theme.error
                                                                  : outlined ? Theme.text : Theme.accent

    implicitHeight: kind === VButton.Text ? 40 : 52
    implicitWidth: Math.max(kind === VButton.Text ? 0 : 48, contentItem.implicitWidth + leftPadding + rightPadding)
    leftPadding: kind === VButton.Text ? 10 : 20
    rightPadding: leftPadding
    focusPolicy: Qt.StrongFocus
    Accessible.name: text

    Keys.onReturnPressed: if (enabled) control.clicked()
    Accessible.onPressAction: if (enabled) control.clicked()
    Keys.onEnterPressed: if (enabled) control.clicked()

    contentItem: Item {
        implicitWidth: control.busy ? 24 : children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: Theme.spaceS
            visible: !control.busy
            Icon {
                visible: control.iconName.length > 0
                name: control.iconName
                size: Theme.iconM
                color: control.labelColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Caption {
                text: control.text
                font.pixelSize: control.filled ? Theme.textBody : Theme.textBody
                font.weight: control.filled ? Font.Bold : Font.DemiBold
                color: control.labelColor
                opacity: control.enabled ? 1 : Theme.disabledOpacity
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
        }
        LoadingIndicator {
            anchors.centerIn: parent
            visible: control.busy
            running: control.busy
            width: Theme.iconXl
            height: Theme.iconXl
        }
    }

    background: Rectangle {
        radius: Theme.radiusLx
        color: control.filled ? (!control.enabled ? Theme.accentDisabled : control.destructive ? Theme.error : Theme.accent)
                              : control.hovered ? Theme.hoverOverlay : "transparent"
        border.width: control.visualFocus ? Theme.ringWidth : control.outlined ? 1 : 0
        border.color: control.visualFocus ? (control.filled ? Theme.white : Theme.accent) : Theme.border
    }
}
