// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Picks one group prefix (or all) above a category list: chips for a few groups, a selector
// button with a choice dialog for many.
Item {
    id: root
    property alias counts: filter.counts
    property alias selected: filter.selected
    signal chosen(string key)
    implicitHeight: (filter.compact ? selector.implicitHeight : chipFlow.implicitHeight) + 8

    GroupFilterViewModel {
        id: filter
        onChosen: key => root.chosen(key)
    }

    Flow {
        id: chipFlow
        visible: !filter.compact
        x: 16
        width: root.width - 32
        spacing: 8
        Repeater {
            model: filter.chips
            delegate: Chip {
                required property var modelData
                text: modelData.label
                selected: modelData.selected
                onClicked: filter.choose(modelData.key)
            }
        }
    }

    AbstractButton {
        id: selector
        visible: filter.compact
        x: 16
        width: root.width - 32
        implicitHeight: 48
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: filter.selectorText + ", " + filter.groupCountText
        onClicked: dialog.open()
        Keys.onReturnPressed: dialog.open()
        Accessible.onPressAction: dialog.open()
        Keys.onEnterPressed: dialog.open()
        background: Rectangle {
            radius: 12
            color: Theme.panel
            border.width: selector.visualFocus ? Theme.ringWidth : 1
            border.color: selector.visualFocus ? Theme.accent : Theme.border
        }
        contentItem: RowLayout {
            spacing: 10
            Icon { name: "public"; size: 20; Layout.leftMargin: 14 }
            Text {
                Layout.fillWidth: true
                text: filter.selectorText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.bold: true
                font.pixelSize: 14
                color: Theme.text
            }
            Text {
                text: filter.groupCountText
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pixelSize: 13
            }
            Icon { name: "expand_more"; size: 20; Layout.rightMargin: 10 }
        }
    }

    VDialog {
        id: dialog
        title: "Grup seç"
        ListView {
            implicitHeight: Math.min(contentHeight, 360)
            implicitWidth: 320
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            focus: true
            model: filter.options
            delegate: ItemDelegate {
                id: option
                required property var modelData
                width: ListView.view.width
                text: modelData.label
                Accessible.name: modelData.label
                Keys.onReturnPressed: clicked()
                Accessible.onPressAction: clicked()
                onClicked: { dialog.close(); filter.choose(modelData.key) }
                contentItem: RowLayout {
                    spacing: 10
                    Icon { name: "check"; size: 18; color: Theme.accent; opacity: option.modelData.current ? 1 : 0 }
                    Text {
                        Layout.fillWidth: true
                        text: option.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.text
                        font.bold: option.modelData.current
                        font.pixelSize: 15
                    }
                    Text {
                        text: option.modelData.count
                        textFormat: Text.PlainText
                        color: Theme.secondaryText
                        font.pixelSize: 13
                    }
                }
                background: Rectangle {
                    color: option.visualFocus || option.hovered ? Theme.raised : "transparent"
                    radius: 8
                }
            }
        }
    }
}
