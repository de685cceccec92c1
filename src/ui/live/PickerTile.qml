// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// One row of the category picker: selection bar, lead icon or group badge, label and count.
AbstractButton {
    id: row
    property string label
    property int count
    property bool selected: false
    property string leadIcon
    property color leadColor: Theme.secondaryText
    property string badge
    property bool hasMenu: false
    signal menuRequested(var at)
    height: 46
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.name: label
    Accessible.description: count
    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()
    onPressAndHold: if (hasMenu) row.menuRequested(null)
    background: Rectangle {
        y: 1
        height: parent.height - 2
        width: parent.width
        radius: Theme.radiusMl
        color: row.selected ? Theme.raised : row.hovered ? Theme.hoverOverlay : "transparent"
        FocusRing { shown: row.visualFocus; ringRadius: Theme.radiusMl }
    }
    MouseArea {
        anchors.fill: parent
        enabled: row.hasMenu
        acceptedButtons: Qt.RightButton
        onClicked: mouse => row.menuRequested(row.mapToItem(null, mouse.x, mouse.y))
    }
    contentItem: RowLayout {
        spacing: 0
        Rectangle {
            Layout.preferredWidth: 3
            Layout.preferredHeight: row.selected ? 20 : 0
            Layout.rightMargin: Theme.spaceXs
            radius: Theme.radiusXs
            color: Theme.accent
            Behavior on Layout.preferredHeight { NumberAnimation { duration: Theme.quickMs } }
        }
        Item {
            visible: row.leadIcon.length > 0
            Layout.preferredWidth: 32
            Layout.preferredHeight: 22
            Icon { anchors.centerIn: parent; name: row.leadIcon; size: Theme.iconM; color: row.leadColor }
        }
        GroupBadge { visible: row.leadIcon.length === 0; text: row.badge }
        ValueText {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spaceSm
            text: row.label
            elide: Text.ElideRight
            font.weight: row.selected ? Font.Bold : Font.Medium
        }
        Caption {
            Layout.leftMargin: Theme.spaceS
            Layout.rightMargin: Theme.spaceM
            text: row.count
            color: row.selected ? Theme.text : Theme.hintText
        }
    }
}
