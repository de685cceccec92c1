// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Layouts

// Start-up failed: the message and "Tekrar dene".
FocusScope {
    Rectangle { anchors.fill: parent; color: Theme.background }
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spaceXxl, Theme.messageMaxWidth)
        spacing: Theme.spaceL
        BrandMark {
            size: Theme.iconBig
            Layout.alignment: Qt.AlignHCenter
        }
        BodyText {
            Layout.fillWidth: true
            text: CommonText.errorText(Session.error)
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.text
        }
        VButton {
            Layout.alignment: Qt.AlignHCenter
            text: "Tekrar dene"
            focus: true
            onClicked: Session.retry()
        }
    }
}
