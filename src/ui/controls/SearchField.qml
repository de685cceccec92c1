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
    font.pixelSize: 15
    leftPadding: 44
    rightPadding: text.length > 0 ? 44 : 14
    topPadding: 11
    bottomPadding: 11
    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    activeFocusOnTab: true
    Accessible.role: Accessible.EditableText
    Accessible.name: placeholderText
    background: Rectangle {
        radius: 12
        color: Theme.panel
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.accent : Theme.border
    }
    Icon {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 22
        color: Theme.hintText
    }
    IconButton {
        visible: field.text.length > 0
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 40
        implicitHeight: 40
        iconName: "close"
        iconColor: Theme.secondaryText
        tip: field.clearTip
        focusPolicy: Qt.NoFocus
        onClicked: field.clear()
    }
}
