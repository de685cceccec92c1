// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Templates as T

// Two or more segments, exactly one selected. Left and right move between them.
Rectangle {
    id: root
    property var labels: []
    property int currentIndex: 0
    signal activated(int index)
    // Equal segments, unless a label would not fit its share: then each its share by length.
    readonly property var weights: {
        const uneven = labels.some(l => l.length * 8.5 > width / Math.max(1, labels.length))
        return labels.map(l => uneven ? l.length + 6 : 1)
    }
    readonly property real weightSum: weights.reduce((a, b) => a + b, 0)
    implicitHeight: 46
    radius: Theme.radiusL
    color: Theme.panel
    border.width: Theme.hairline
    border.color: Theme.border
    Accessible.role: Accessible.Grouping

    Row {
        id: row
        anchors.fill: parent
        anchors.margins: Theme.ringWidth
        Repeater {
            id: repeater
            model: root.labels
            delegate: T.RadioButton {
                id: segment
                required property int index
                required property string modelData
                readonly property bool selected: root.currentIndex === index
                width: row.width * root.weights[index] / Math.max(1, root.weightSum)
                height: row.height
                text: modelData
                checkable: false
                checked: selected
                autoExclusive: false
                focusPolicy: Qt.StrongFocus
                Accessible.name: modelData
                onClicked: root.activated(index)
                Keys.onReturnPressed: root.activated(index)
                Accessible.onPressAction: root.activated(index)
                Keys.onEnterPressed: root.activated(index)
                Keys.onLeftPressed: if (index > 0) { root.activated(index - 1); repeater.itemAt(index - 1).forceActiveFocus() }
                Keys.onRightPressed: if (index < repeater.count - 1) { root.activated(index + 1); repeater.itemAt(index + 1).forceActiveFocus() }
                contentItem: Text {
                    text: segment.modelData
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.textSmall
                    font.weight: Font.DemiBold
                    color: segment.selected ? Theme.accentInk : Theme.secondaryText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    // A long label in a narrow segment takes two lines.
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    leftPadding: 4
                    rightPadding: 4
                    Accessible.ignored: true
                }
                background: Rectangle {
                    radius: Theme.radiusMl
                    color: segment.selected ? Theme.accent : segment.hovered ? Theme.hoverOverlay : "transparent"
                    border.width: segment.visualFocus ? Theme.ringWidth : 0
                    border.color: segment.selected ? Theme.white : Theme.accent
                }
            }
        }
    }
}
