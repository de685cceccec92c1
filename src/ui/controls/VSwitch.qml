// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic

// The on/off switch: amber track when on. `on` is the state it shows; a press (click, Space,
// Return, the accessible toggle) asks for the other one through `requested` and leaves the
// state to its owner. As a settings row it takes the row's content and sits at the end.
Switch {
    id: control
    property bool on: false
    property bool atEnd: false
    signal requested(bool value)
    checked: on
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    // Every way of pressing it (the accessible action too, which reports neither clicked nor
    // toggled) changes checked: turned into a request, and checked follows `on` again.
    onCheckedChanged: {
        if (checked === on) return
        const value = checked
        checked = Qt.binding(() => control.on)
        requested(value)
    }
    Keys.onReturnPressed: toggle()
    Keys.onEnterPressed: toggle()
    indicator: Rectangle {
        implicitWidth: Theme.control
        implicitHeight: 26
        x: control.atEnd ? control.width - width - control.rightPadding : control.leftPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? Theme.accent : Theme.floating
        border.width: control.checked ? 0 : 1
        border.color: Theme.border
        Behavior on color { ColorAnimation { duration: Theme.changeMs } }
        Rectangle {
            width: 20
            height: 20
            radius: Theme.radiusMl
            y: 3
            x: control.checked ? parent.width - width - 3 : 3
            color: control.checked ? Theme.accentInk : Theme.secondaryText
            Behavior on x { NumberAnimation { duration: Theme.changeMs } }
        }
    }
}
