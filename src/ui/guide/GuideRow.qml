// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// One channel of the guide: its logo, number and name pinned at the left, its programmes as blocks
// as wide as they last. Only the blocks of the hours near the view are made.
Item {
    id: row
    required property GuideViewModel vm
    required property int index
    required property string channelId
    required property string number
    required property string name
    required property string logo
    required property string initials
    required property bool archive
    // The stretch of the day in sight, from the grid.
    required property real viewX
    required property real viewWidth
    readonly property bool narrow: vm.arrangement === GuideKinds.Narrow
    // Blocks come in steps of two hours, so that scrolling asks anew only at a step's edge.
    readonly property real chunk: 4 * vm.columnWidth
    readonly property real windowFrom: Math.max(0, Math.floor(viewX / chunk) * chunk - chunk)
    readonly property real windowTo: windowFrom + viewWidth + 3 * chunk
    readonly property var blocks: vm.revision >= 0 ? vm.blocks(index, windowFrom, windowTo) : []
    readonly property bool focusedRow: vm.focusRow === index
    height: vm.rowHeight
    Accessible.role: Accessible.List
    Accessible.name: (number.length > 0 ? number + " · " : "") + name

    Item {
        id: programmes
        x: row.vm.channelColumnWidth
        width: row.width - x
        height: parent.height
        clip: true
        Item {
            x: -row.viewX
            height: parent.height
            Repeater {
                model: row.blocks
                delegate: Rectangle {
                    id: block
                    required property var modelData
                    readonly property bool focusedBlock: row.focusedRow && row.vm.focusStart === modelData.start
                    objectName: "block_" + row.index + "_" + modelData.start
                    x: modelData.x + 1
                    y: Theme.spaceXxs
                    width: Math.max(2, modelData.width - 2)
                    height: row.height - 2 * Theme.spaceXxs
                    radius: Theme.radiusS
                    color: focusedBlock ? Theme.raised : modelData.onAir ? Theme.panel : Theme.background
                    border.width: Theme.hairline
                    border.color: modelData.onAir ? Theme.accent : Theme.border
                    opacity: modelData.past && !modelData.archive ? 0.72 : 1
                    activeFocusOnTab: false
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.name
                    Accessible.focusable: true
                    Accessible.focused: focusedBlock
                    Accessible.onPressAction: row.vm.activateAt(row.index, modelData.start)
                    onFocusedBlockChanged: if (focusedBlock && row.ListView.view && row.ListView.view.activeFocus) forceActiveFocus()
                    Component.onCompleted: if (focusedBlock && row.ListView.view && row.ListView.view.activeFocus) forceActiveFocus()
                    // The current programme: an accent bar along its bottom.
                    Rectangle {
                        visible: block.modelData.onAir
                        anchors.bottom: parent.bottom
                        x: 1
                        width: parent.width - 2
                        height: 3
                        color: Theme.accent
                    }
                    Row {
                        x: Theme.spaceS
                        y: Theme.spaceXs
                        width: parent.width - 2 * Theme.spaceS
                        spacing: Theme.spaceXxs
                        clip: true
                        Icon {
                            visible: block.modelData.past && block.modelData.archive
                            name: "history"
                            size: Theme.iconXs
                            color: Theme.secondaryText
                        }
                        Caption {
                            text: block.modelData.time
                            font.pixelSize: Theme.textCaption
                            Accessible.ignored: true
                        }
                    }
                    BodyText {
                        x: Theme.spaceS
                        y: Theme.spaceXs + 18
                        width: parent.width - 2 * Theme.spaceS
                        text: block.modelData.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.weight: block.modelData.onAir ? Font.Bold : Font.Medium
                        color: block.modelData.past && !block.modelData.archive ? Theme.secondaryText : Theme.text
                        Accessible.ignored: true
                    }
                    FocusRing { shown: block.focusedBlock && row.ListView.view && row.ListView.view.activeFocus; ringRadius: Theme.radiusS }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            row.vm.focusAt(row.index, block.modelData.start)
                            row.ListView.view.forceActiveFocus()
                        }
                        onDoubleClicked: row.vm.activateAt(row.index, block.modelData.start)
                    }
                }
            }
        }
    }

    // The channel, over the blocks that pass beneath it.
    Rectangle {
        width: row.vm.channelColumnWidth
        height: parent.height
        color: row.focusedRow ? Theme.raised : Theme.navigation
        Rectangle { anchors.right: parent.right; width: Theme.hairline; height: parent.height; color: Theme.divider }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: Theme.spaceS
            spacing: Theme.spaceS
            ChannelLogo {
                anchors.verticalCenter: parent.verticalCenter
                size: row.narrow ? 36 : 40
                logo: row.logo
                initials: row.initials
                displayName: row.name
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: row.vm.channelColumnWidth - (row.narrow ? 36 : 40) - 3 * Theme.spaceS
                spacing: Theme.spaceHair
                Row {
                    spacing: Theme.spaceXxs
                    Caption {
                        text: row.number
                        visible: text.length > 0
                        font.pixelSize: Theme.textCaption
                        Accessible.ignored: true
                    }
                    Icon {
                        visible: row.archive
                        name: "history"
                        size: Theme.iconXs
                        color: Theme.accent
                        Accessible.ignored: true
                    }
                }
                BodyText {
                    visible: !row.narrow
                    width: parent.width
                    text: row.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.weight: Font.DemiBold
                    color: Theme.text
                    Accessible.ignored: true
                }
            }
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: Theme.hairline; color: Theme.divider }
}
