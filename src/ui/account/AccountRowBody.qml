// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A row's icon, title, optional subtitle and what stands at its end; `owner` is the row.
RowLayout {
    id: body
    property var owner
    property int endSpace: 0
    spacing: Theme.spaceMl
    Item {
        Layout.leftMargin: Theme.spaceL
        implicitWidth: Theme.iconXl
        implicitHeight: Theme.iconXl
        LoadingIndicator { anchors.fill: parent; running: body.owner.busy; visible: body.owner.busy }
        Icon {
            anchors.fill: parent
            visible: !body.owner.busy
            name: body.owner.iconName
            color: body.owner.iconColor
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: Theme.spaceHair
        ValueText {
            Layout.fillWidth: true
            text: body.owner.text
            elide: Text.ElideRight
            color: body.owner.enabled ? Theme.text : Theme.secondaryText
        }
        Caption {
            Layout.fillWidth: true
            visible: body.owner.subtitle.length > 0
            text: body.owner.subtitle
            wrapMode: Text.WordWrap
        }
    }
    Caption {
        visible: body.owner.value.length > 0
        text: body.owner.value
    }
    Icon {
        visible: body.owner.chevron
        Layout.rightMargin: Theme.spaceM
        name: "chevron_right"
        size: Theme.iconL
    }
    Item { implicitWidth: body.endSpace }
}
