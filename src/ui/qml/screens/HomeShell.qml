import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The main screen once a playlist is ready: five tabs behind a rail (wide) or a bottom bar.
FocusScope {
    id: root
    readonly property bool wide: VBreakpoints.isExpanded(width)

    HomeShellState { id: shell }

    Rectangle { anchors.fill: parent; color: Theme.background }

    component Destination: AbstractButton {
        id: dest
        required property int index
        required property var modelData
        readonly property bool current: shell.currentIndex === index
        text: modelData.label
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.PageTab
        Accessible.name: modelData.label
        Accessible.checkable: true
        Accessible.checked: current
        onClicked: shell.go(index)
        Keys.onReturnPressed: shell.go(index)
        Accessible.onPressAction: shell.go(index)
        Keys.onEnterPressed: shell.go(index)
        background: Rectangle {
            radius: 14
            color: dest.current ? Theme.raised : dest.hovered ? Theme.hoverOverlay : "transparent"
            border.width: dest.visualFocus ? Theme.ringWidth : 0
            border.color: Theme.accent
        }
        contentItem: Column {
            spacing: 3
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: dest.modelData.icon
                color: dest.current ? Theme.accent : Theme.secondaryText
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: dest.modelData.label
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: dest.current ? 700 : 500
                color: dest.current ? Theme.text : Theme.secondaryText
            }
        }
    }

    // Wide: rail on the left, then a divider.
    Rectangle {
        id: rail
        visible: root.wide
        width: root.wide ? 96 : 0
        height: parent.height
        color: Theme.navigation
        ColumnLayout {
            anchors.fill: parent
            anchors.topMargin: 20
            anchors.bottomMargin: 16
            spacing: 8
            BrandMark { size: 20; Layout.alignment: Qt.AlignHCenter; Layout.bottomMargin: 18 }
            Repeater {
                model: shell.tabs
                delegate: Destination {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 80
                    Layout.preferredHeight: 62
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
    Rectangle {
        visible: root.wide
        x: rail.width
        width: 1
        height: parent.height
        color: Theme.divider
    }

    // The tabs; each keeps its state while another one shows.
    StackLayout {
        id: tabs
        x: root.wide ? rail.width + 1 : 0
        width: parent.width - x
        height: parent.height - (root.wide ? 0 : bar.height)
        currentIndex: shell.currentIndex
        focus: true
        Repeater {
            model: shell.tabs
            delegate: FocusScope {
                id: tab
                required property int index
                required property var modelData
                RowLayout {
                    id: header
                    visible: tab.index === 0
                    x: 24
                    y: 16
                    width: parent.width - 40
                    height: 56
                    BrandMark { visible: !root.wide; size: 26 }
                    Text {
                        Layout.fillWidth: true
                        text: Session.activeName.length > 0 ? Session.activeName : (root.wide ? "Ana sayfa" : "")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: root.wide ? Theme.text : Theme.secondaryText
                        font.pixelSize: root.wide ? 24 : 15
                        font.weight: root.wide ? 800 : 500
                    }
                    IconButton {
                        iconName: "playlist_play"
                        tip: "Playlistler"
                        onClicked: Navigator.openPlaylists()
                    }
                }
                EmptyState {
                    anchors.fill: parent
                    anchors.topMargin: tab.index === 0 ? 72 : 0
                    iconName: tab.modelData.icon
                    text: shell.pendingText(tab.index)
                }
            }
        }
    }

    // Narrow: a bottom bar of height 64.
    Rectangle {
        id: bar
        visible: !root.wide
        anchors.bottom: parent.bottom
        width: parent.width
        height: root.wide ? 0 : 64
        color: Theme.navigation
        Rectangle { width: parent.width; height: 1; color: Theme.divider }
        RowLayout {
            anchors.fill: parent
            anchors.margins: 4
            spacing: 4
            Repeater {
                model: shell.tabs
                delegate: Destination {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }
        }
    }
}
