// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Medium and narrow: the category button (opens the picker sheet), shortcut chips and the sort
// button in one horizontally scrolling row of 52.
Flickable {
    id: bar
    required property LiveViewModel vm
    required property var screen
    implicitHeight: 52
    contentWidth: row.implicitWidth + 24
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    RowLayout {
        id: row
        x: 12
        height: bar.height
        spacing: 8
        AbstractButton {
            id: categoryButton
            implicitHeight: 38
            implicitWidth: contentItem.implicitWidth
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: bar.vm.selectionLabel
            Keys.onReturnPressed: bar.screen.openCategorySheet()
            Keys.onEnterPressed: bar.screen.openCategorySheet()
            onClicked: bar.screen.openCategorySheet()
            background: Rectangle {
                radius: height / 2
                color: Theme.text
                border.width: categoryButton.visualFocus ? Theme.ringWidth : 0
                border.color: Theme.accent
            }
            contentItem: RowLayout {
                spacing: 6
                Icon { Layout.leftMargin: 12; name: "grid_view"; size: 18; color: Theme.accentInk }
                Text {
                    Layout.maximumWidth: 170
                    text: bar.vm.selectionLabel
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.accentInk
                    font.pixelSize: 14
                    font.bold: true
                }
                Text {
                    text: bar.vm.channelCount
                    textFormat: Text.PlainText
                    color: Qt.rgba(0.094, 0.094, 0.106, 0.7)
                    font.pixelSize: 13
                }
                Icon { Layout.rightMargin: 6; name: "expand_more"; size: 18; color: Theme.accentInk }
            }
        }
        Repeater {
            model: bar.vm.shortcuts
            delegate: AbstractButton {
                id: chip
                required property var modelData
                implicitHeight: 34
                implicitWidth: contentItem.implicitWidth
                focusPolicy: Qt.StrongFocus
                text: modelData.label
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Keys.onReturnPressed: bar.vm.selectCategory(modelData.id)
                Keys.onEnterPressed: bar.vm.selectCategory(modelData.id)
                onClicked: bar.vm.selectCategory(modelData.id)
                background: Rectangle {
                    radius: height / 2
                    color: chip.hovered ? Theme.raised : Theme.panel
                    border.width: chip.visualFocus ? Theme.ringWidth : 1
                    border.color: chip.visualFocus ? Theme.accent : Theme.border
                }
                contentItem: RowLayout {
                    spacing: 6
                    Icon {
                        Layout.leftMargin: 12
                        visible: chip.modelData.icon.length > 0
                        name: chip.modelData.icon
                        size: 16
                        color: ChannelLook.isFavorites(chip.modelData.id) ? Theme.accent : Theme.secondaryText
                    }
                    Text {
                        Layout.leftMargin: chip.modelData.icon.length > 0 ? 0 : 12
                        Layout.rightMargin: 12
                        Layout.maximumWidth: 140
                        text: chip.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.text
                        font.pixelSize: 13
                        font.weight: 600
                    }
                }
            }
        }
        SortButton { vm: bar.vm }
    }
}
