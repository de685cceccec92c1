// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The device's code and key; pressing a cell copies its value.
RowLayout {
    id: root
    spacing: Theme.spaceSm
    implicitHeight: 78

    component DeviceCell: AbstractButton {
        id: cell
        property string label
        property string value
        property color valueColor: Theme.text
        property real valueSpacing: 1
        focusPolicy: Qt.StrongFocus
        topPadding: Theme.spaceM
        bottomPadding: Theme.spaceM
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
            radius: Theme.radiusL
            color: Theme.panel
            border.width: cell.visualFocus ? Theme.ringWidth : 1
            border.color: cell.visualFocus ? Theme.accent : Theme.border
        }
        contentItem: ColumnLayout {
            spacing: Theme.spaceXxs
            Caption {
                Layout.leftMargin: Theme.spaceMl
                Layout.rightMargin: Theme.spaceMl
                text: CommonText.upperTr(cell.label)
                font.pixelSize: Theme.textLabel
                font.letterSpacing: Theme.labelTracking
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spaceMl
                Layout.rightMargin: Theme.spaceMl
                Layout.preferredHeight: 28
                text: cell.value
                textFormat: Text.PlainText
                color: cell.valueColor
                font.family: Theme.monoFont
                font.pixelSize: Theme.textTitle
                font.bold: true
                font.letterSpacing: cell.valueSpacing
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Theme.textLabel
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
        valueSpacing: Theme.spaceXxs
    }
}
