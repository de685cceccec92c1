// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Layouts

// A fact of the "Hesap" tab: its label at the start, its value (in its tone) at the end.
Item {
    id: info
    property string label
    property string value
    property int tone
    Layout.fillWidth: true
    implicitHeight: valueText.implicitHeight + 22
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value
    Caption {
        id: labelText
        x: Theme.spaceL
        anchors.verticalCenter: parent.verticalCenter
        text: info.label
    }
    Caption {
        id: valueText
        anchors.right: parent.right
        anchors.rightMargin: Theme.spaceL
        anchors.left: labelText.right
        anchors.leftMargin: Theme.spaceL
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        text: info.value
        elide: Text.ElideRight
        color: info.tone === Tone.Good ? Theme.success : info.tone === Tone.Bad ? Theme.error : Theme.text
        font.weight: Font.DemiBold
    }
}
