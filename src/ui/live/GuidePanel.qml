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
    Text {
        Layout.fillWidth: true
        text: guide.headerLine
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.secondaryText
        font.pixelSize: 13
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        Layout.fillWidth: true
        Layout.topMargin: 4
        text: guide.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: Theme.text
        font.pixelSize: root.compact ? 19 : 24
        font.weight: 800
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 10
        visible: guide.hasCurrent
        spacing: 10
        Accessible.role: Accessible.StaticText
        Accessible.name: guide.startText + " – " + guide.endText
        Text { text: guide.startText; textFormat: Text.PlainText; color: Theme.secondaryText; font.pixelSize: 12 }
        Rectangle {
            Layout.fillWidth: true
            height: 4
            radius: 3
            color: "#2A2A35"
            Rectangle { width: parent.width * guide.progress; height: parent.height; radius: 3; color: Theme.accent }
        }
        Text { text: guide.endText; textFormat: Text.PlainText; color: Theme.secondaryText; font.pixelSize: 12 }
    }
    Repeater {
        model: guide.upcoming
        delegate: Text {
            required property var modelData
            Layout.fillWidth: true
            Layout.topMargin: 8
            // Two runs of plain text: the time in grey, the provider's title as it stands.
            text: modelData.time
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 14
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData.time.trim() + " " + modelData.title
            Text {
                x: parent.implicitWidth
                width: parent.width - x
                text: parent.modelData.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.text
                font.pixelSize: 14
            }
        }
    }
}
