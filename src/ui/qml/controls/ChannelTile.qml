import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// One row of a channel list: number, logo, name with its quality tag, optionally its category,
// the favourite star, and the full-screen mark on the playing row.
AbstractButton {
    id: tile
    property string channelId
    property int number
    property string displayName
    property string logo
    property string initials
    property string quality
    property string prefix
    property string categoryName
    property bool favorite: false
    property bool selected: false
    property bool categoryLine: false
    // Right click (at the pointer) or long press (no position): the screen opens the item menu.
    signal menuRequested(var at)
    readonly property color ink: selected ? Theme.accentInk : Theme.text
    readonly property color dimInk: selected ? Qt.rgba(0.094, 0.094, 0.106, 0.7) : Theme.secondaryText
    readonly property string categoryText: ChannelLook.categoryLine(prefix, categoryName)
    height: 66
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: displayName
    Accessible.description: categoryText
    Keys.onReturnPressed: tile.clicked()
    Keys.onEnterPressed: tile.clicked()
    onPressAndHold: tile.menuRequested(null)

    background: Rectangle {
        radius: 12
        color: tile.selected ? Theme.accent : tile.hovered ? Theme.hoverOverlay : "transparent"
        FocusRing { shown: tile.visualFocus; ringRadius: 12; ringColor: tile.selected ? Theme.text : Theme.accent }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: mouse => tile.menuRequested(tile.mapToItem(null, mouse.x, mouse.y))
    }
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    contentItem: RowLayout {
        spacing: 0
        Text {
            Layout.preferredWidth: 44
            text: tile.number
            textFormat: Text.PlainText
            color: tile.dimInk
            font.pixelSize: 12
        }
        ChannelLogo {
            size: 42
            logo: tile.logo
            initials: tile.initials
            displayName: tile.displayName
        }
        Item { Layout.preferredWidth: 12 }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    Layout.fillWidth: implicitWidth > width
                    Layout.maximumWidth: implicitWidth
                    text: tile.displayName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: tile.ink
                    font.pixelSize: 15
                    font.weight: 600
                }
                QualityBadge {
                    visible: tile.quality.length > 0
                    text: tile.quality
                    selected: tile.selected
                }
                Item { Layout.fillWidth: true }
            }
            Text {
                Layout.fillWidth: true
                visible: tile.categoryLine && tile.categoryText.length > 0
                text: tile.categoryText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: tile.dimInk
                font.pixelSize: 12
            }
        }
        Icon {
            visible: tile.favorite
            name: "star"
            size: 18
            color: tile.selected ? Theme.accentInk : Theme.accent
        }
        Icon {
            visible: tile.selected
            Layout.leftMargin: 6
            name: "fullscreen"
            size: 22
            color: Theme.accentInk
        }
    }
}
