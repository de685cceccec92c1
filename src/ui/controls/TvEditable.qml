// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Every text field goes through here: label above, field, and the field's error below. On the
// desktop it behaves as an ordinary field; Return runs `accepted` (next field or submit).
ColumnLayout {
    id: root
    property alias label: labelText.text
    property alias text: field.text
    property alias placeholder: field.placeholderText
    property alias echoMode: field.echoMode
    property alias inputMethodHints: field.inputMethodHints
    property alias field: field
    property bool readOnly: false
    property string errorText
    signal accepted()
    spacing: Theme.spaceXs
    // The field takes the focus whenever the wrapper is given it.
    onActiveFocusChanged: if (activeFocus && !field.activeFocus) field.forceActiveFocus()

    Caption {
        id: labelText
        Accessible.ignored: true
    }
    TextField {
        id: field
        Layout.fillWidth: true
        readOnly: root.readOnly
        color: Theme.text
        placeholderTextColor: Theme.hintText
        selectionColor: Theme.focusOverlay
        selectedTextColor: Theme.text
        font.pixelSize: Theme.textBody
        padding: Theme.spaceMl
        activeFocusOnTab: true
        Accessible.name: root.label
        Accessible.description: root.errorText
        onAccepted: root.accepted()
        background: Rectangle {
            radius: Theme.radiusL
            color: Theme.panel
            border.width: field.activeFocus ? 2 : 1
            border.color: root.errorText.length > 0 ? Theme.error : field.activeFocus ? Theme.accent : Theme.border
        }
    }
    Caption {
        visible: root.errorText.length > 0
        text: root.errorText
        color: Theme.error
        font.pixelSize: Theme.textCaption
    }
}
