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
        x: Theme.spaceL
        width: root.width - 2 * Theme.spaceL
        spacing: Theme.spaceS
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
        x: Theme.spaceL
        width: root.width - 2 * Theme.spaceL
        implicitHeight: 48
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: filter.selectorText + ", " + filter.groupCountText
        onClicked: dialog.open()
        Keys.onReturnPressed: dialog.open()
        Accessible.onPressAction: dialog.open()
        Keys.onEnterPressed: dialog.open()
        background: Rectangle {
            radius: Theme.radiusL
            color: Theme.panel
            border.width: selector.visualFocus ? Theme.ringWidth : 1
            border.color: selector.visualFocus ? Theme.accent : Theme.border
        }
        contentItem: RowLayout {
            spacing: Theme.spaceSm
            Icon { name: "public"; size: Theme.iconM; Layout.leftMargin: Theme.spaceMl }
            Caption {
                Layout.fillWidth: true
                text: filter.selectorText
                elide: Text.ElideRight
                font.weight: Font.Bold
                color: Theme.text
            }
            Caption {
                text: filter.groupCountText
            }
            Icon { name: "expand_more"; size: Theme.iconM; Layout.rightMargin: Theme.spaceSm }
        }
    }

    VDialog {
        id: dialog
        title: "Grup seç"
        ListView {
            implicitHeight: Math.min(contentHeight, 360)
            implicitWidth: Theme.popoverWidth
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
                    spacing: Theme.spaceSm
                    Icon { name: "check"; size: Theme.iconS; color: Theme.accent; opacity: option.modelData.current ? 1 : 0 }
                    Text {
                        Layout.fillWidth: true
                        text: option.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.text
                        font.bold: option.modelData.current
                        font.pixelSize: Theme.textBody
                    }
                    Caption {
                        text: option.modelData.count
                    }
                }
                background: Rectangle {
                    color: option.visualFocus || option.hovered ? Theme.raised : "transparent"
                    radius: Theme.radiusM
                }
            }
        }
    }
}
