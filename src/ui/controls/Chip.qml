// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Templates as T

// A choice chip of the group filter.
T.RadioButton {
    id: control
    property bool selected: false
    checkable: false
    checked: selected
    autoExclusive: false
    implicitHeight: 34
    implicitWidth: contentItem.implicitWidth + 28
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    Keys.onReturnPressed: control.clicked()
    Accessible.onPressAction: control.clicked()
    Keys.onEnterPressed: control.clicked()
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font.pixelSize: Theme.textSmall
        font.bold: true
        color: control.selected ? Theme.accentInk : Theme.secondaryText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
    background: Rectangle {
        radius: height / 2
        color: control.selected ? Theme.text : Theme.panel
        border.width: control.visualFocus ? Theme.ringWidth : 1
        border.color: control.visualFocus ? Theme.accent : control.selected ? Theme.text : Theme.border
    }
}
