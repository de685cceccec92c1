// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Layouts

// Start-up failed: the message and "Tekrar dene".
FocusScope {
    Rectangle { anchors.fill: parent; color: Theme.background }
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 18
        BrandMark {
            size: 32
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            Layout.fillWidth: true
            text: CommonText.errorText(Session.error)
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.text
            font.pixelSize: 16
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        VButton {
            Layout.alignment: Qt.AlignHCenter
            text: "Tekrar dene"
            focus: true
            onClicked: Session.retry()
        }
    }
}
