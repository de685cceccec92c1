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
        font.pixelSize: Theme.textSmall
    }
    Text {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spaceXxs
        text: guide.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: Theme.text
        font.pixelSize: root.compact ? Theme.textTitle : Theme.textHeadline
        font.weight: Font.ExtraBold
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spaceSm
        visible: guide.hasCurrent
        spacing: Theme.spaceSm
        Text { text: guide.startText; textFormat: Text.PlainText; color: Theme.secondaryText; font.pixelSize: Theme.textCaption }
        Rectangle {
            Layout.fillWidth: true
            height: 4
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
            Text {
                x: parent.implicitWidth
                width: parent.width - x
                text: parent.modelData.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.text
                font.pixelSize: Theme.textSmall
            }
        }
    }
}
