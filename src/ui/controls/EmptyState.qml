// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Layouts

// An icon and a centred message in place of an empty list.
Item {
    property alias iconName: glyph.name
    property alias text: message.text
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, Theme.messageMaxWidth)
        spacing: Theme.spaceM
        Icon {
            id: glyph
            size: Theme.iconBig
            Layout.alignment: Qt.AlignHCenter
        }
        BodyText {
            id: message
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            lineHeight: Theme.lineRelaxed
        }
    }
}
