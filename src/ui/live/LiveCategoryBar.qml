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
    implicitHeight: Theme.controlTall
    contentWidth: row.implicitWidth + 2 * Theme.spaceM
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    RowLayout {
        id: row
        x: Theme.spaceM
        height: bar.height
        spacing: Theme.spaceS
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
                spacing: Theme.spaceXs
                Icon { Layout.leftMargin: Theme.spaceM; name: "grid_view"; size: Theme.iconS; color: Theme.accentInk }
                Caption {
                    Layout.maximumWidth: 170
                    text: bar.vm.selectionLabel
                    elide: Text.ElideRight
                    color: Theme.accentInk
                    font.weight: Font.Bold
                }
                Caption {
                    text: bar.vm.channelCount
                    color: Theme.accentInkDim
                }
                Icon { Layout.rightMargin: Theme.spaceXs; name: "expand_more"; size: Theme.iconS; color: Theme.accentInk }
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
                    spacing: Theme.spaceXs
                    Icon {
                        Layout.leftMargin: Theme.spaceM
                        visible: chip.modelData.icon.length > 0
                        name: chip.modelData.icon
                        size: Theme.iconXs
                        color: ChannelLook.isFavorites(chip.modelData.id) ? Theme.accent : Theme.secondaryText
                    }
                    ValueText {
                        Layout.leftMargin: chip.modelData.icon.length > 0 ? 0 : Theme.spaceM
                        Layout.rightMargin: Theme.spaceM
                        Layout.maximumWidth: 140
                        text: chip.modelData.label
                        elide: Text.ElideRight
                        font.pixelSize: Theme.textSmall
                    }
                }
            }
        }
        SortButton { vm: bar.vm }
    }
}
