// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The device's code and key; pressing a cell copies its value.
RowLayout {
    id: root
    spacing: 10
    implicitHeight: 78

    component DeviceCell: AbstractButton {
        id: cell
        property string label
        property string value
        property color valueColor: Theme.text
        property real valueSpacing: 1
        focusPolicy: Qt.StrongFocus
        topPadding: 12
        bottomPadding: 12
        Accessible.role: Accessible.Button
        Accessible.name: label + ": " + value
        onClicked: {
            PlaylistText.copyToClipboard(value)
            ToastHost.showSnackbar(PlaylistText.copied(label))
        }
        Keys.onReturnPressed: clicked()
        Accessible.onPressAction: clicked()
        Keys.onEnterPressed: clicked()
        background: Rectangle {
            radius: 12
            color: Theme.panel
            border.width: cell.visualFocus ? Theme.ringWidth : 1
            border.color: cell.visualFocus ? Theme.accent : Theme.border
        }
        contentItem: ColumnLayout {
            spacing: 4
            Text {
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                text: PlaylistText.capitals(cell.label)
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pixelSize: 11
                font.letterSpacing: 1.2
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                Layout.preferredHeight: 28
                text: cell.value
                textFormat: Text.PlainText
                color: cell.valueColor
                font.family: Theme.monoFont
                font.pixelSize: 20
                font.bold: true
                font.letterSpacing: cell.valueSpacing
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    DeviceCell {
        Layout.fillWidth: true
        Layout.fillHeight: true
        label: "Cihaz ID"
        value: PlaylistText.valueOrDash(Session.deviceCode)
    }
    DeviceCell {
        Layout.preferredWidth: 130
        Layout.fillHeight: true
        label: "Anahtar"
        value: PlaylistText.valueOrDash(Session.deviceKey)
        valueColor: Theme.accent
        valueSpacing: 4
    }
}
