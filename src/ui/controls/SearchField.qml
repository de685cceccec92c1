// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic

// A one-line search field with a search icon in front and, while it holds text, a clear button.
TextField {
    id: field
    property string clearTip: "Temizle"
    color: Theme.text
    placeholderTextColor: Theme.hintText
    selectionColor: Theme.focusOverlay
    selectedTextColor: Theme.text
    font.pixelSize: Theme.textBody
    leftPadding: Theme.fieldIconRoom
    rightPadding: text.length > 0 ? Theme.fieldIconRoom : 14
    topPadding: 11
    bottomPadding: 11
    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    activeFocusOnTab: true
    Accessible.role: Accessible.EditableText
    Accessible.name: placeholderText
    background: Rectangle {
        radius: Theme.radiusL
        color: Theme.panel
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.accent : Theme.border
    }
    Icon {
        x: Theme.spaceM
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: Theme.iconL
        color: Theme.hintText
    }
    IconButton {
        visible: field.text.length > 0
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: Theme.controlCompact
        implicitHeight: Theme.controlCompact
        iconName: "close"
        iconColor: Theme.secondaryText
        tip: field.clearTip
        focusPolicy: Qt.NoFocus
        onClicked: field.clear()
    }
}
