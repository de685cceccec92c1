// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A channel's number and name, the programme on air with its times and progress, and what
// comes next.
ColumnLayout {
    id: root
    property alias channelId: guide.channelId
    property alias compact: guide.compact
    spacing: 0
    GuidePanelViewModel { id: guide }
    Caption {
        Layout.fillWidth: true
        text: guide.headerLine
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    ValueText {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spaceXxs
        text: guide.title
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: root.compact ? Theme.textTitle : Theme.textHeadline
        font.weight: Font.ExtraBold
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spaceSm
        visible: guide.hasCurrent
        spacing: Theme.spaceSm
        Text { text: guide.startText; textFormat: Text.PlainText; color: Theme.secondaryText; font.pixelSize: Theme.textCaption }
        Accessible.role: Accessible.StaticText
        Accessible.name: guide.startText + " – " + guide.endText
        Rectangle {
            Layout.fillWidth: true
            height: Theme.progressHeight
            radius: Theme.radiusXs
            color: Theme.border
            Rectangle { width: parent.width * guide.progress; height: parent.height; radius: Theme.radiusXs; color: Theme.accent }
        }
        Text { text: guide.endText; textFormat: Text.PlainText; color: Theme.secondaryText; font.pixelSize: Theme.textCaption }
    }
    Repeater {
        model: guide.upcoming
        delegate: Text {
            required property var modelData
            Layout.fillWidth: true
            Layout.topMargin: Theme.spaceS
            // Two runs of plain text: the time in grey, the provider's title as it stands.
            text: modelData.time
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: Theme.textSmall
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData.time.trim() + " " + modelData.title
            Caption {
                x: parent.implicitWidth
                width: parent.width - x
                text: parent.modelData.title
                elide: Text.ElideRight
                color: Theme.text
            }
        }
    }
}
