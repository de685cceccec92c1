// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// "Kategorileri yönet": whole categories switched on and off, one list per content kind. Changes
// take effect at once in every other screen.
FocusScope {
    id: root

    CategoryManagerViewModel { id: manager }
    // The live list; benchmarks hand a generated one.
    property CategorySwitchModel liveModel: manager.live

    Rectangle { anchors.fill: parent; color: Theme.background }
    Keys.onEscapePressed: Navigator.back()

    // One switch list: search, summary with the bulk actions, the adult note, the rows by group.
    component SwitchList: FocusScope {
        id: list
        property CategorySwitchModel model

        ColumnLayout {
            anchors.fill: parent
            spacing: Theme.spaceS

            TextField {
                id: search
                Layout.fillWidth: true
                focus: true
                placeholderText: list.model ? list.model.searchHint : ""
                placeholderTextColor: Theme.hintText
                color: Theme.text
                selectionColor: Theme.focusOverlay
                font.pixelSize: Theme.textBody
                leftPadding: Theme.fieldIconRoom
                topPadding: Theme.spaceM
                bottomPadding: Theme.spaceM
                Accessible.name: placeholderText
                onTextChanged: if (list.model) list.model.query = text
                KeyNavigation.down: openAll
                Keys.onEscapePressed: event => {
                    if (text.length > 0) { text = ""; event.accepted = true } else event.accepted = false
                }
                background: Rectangle {
                    radius: Theme.radiusL
                    color: Theme.raised
                    border.width: search.activeFocus ? 2 : 1
                    border.color: search.activeFocus ? Theme.accent : Theme.border
                    Icon { x: Theme.spaceM; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: Theme.iconL }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spaceXxs
                Caption {
                    Layout.fillWidth: true
                    text: list.model ? list.model.summary : ""
                    elide: Text.ElideRight
                }
                VButton {
                    id: openAll
                    kind: VButton.Text
                    text: "Tümünü aç"
                    onClicked: list.model.setShownHidden(false)
                    KeyNavigation.right: closeAll
                    KeyNavigation.down: rows
                }
                VButton {
                    id: closeAll
                    kind: VButton.Text
                    text: "Tümünü kapat"
                    onClicked: list.model.setShownHidden(true)
                    KeyNavigation.down: rows
                }
            }

            Caption {
                Layout.fillWidth: true
                visible: text.length > 0
                text: list.model ? list.model.adultNote : ""
                wrapMode: Text.WordWrap
                font.pixelSize: Theme.textCaption
            }

            ListView {
                id: rows
                objectName: "categoryRows"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: list.model
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                reuseItems: true
                cacheBuffer: 400
                highlightMoveDuration: 0
                ScrollBar.vertical: VScrollBar {}
                KeyNavigation.up: openAll
                delegate: Loader {
                    id: slot
                    required property int index
                    required property var model
                    readonly property string name: model.name
                    readonly property string group: model.group
                    readonly property string countText: model.countText
                    readonly property bool hidden: model.hidden
                    readonly property bool anyHidden: model.anyHidden
                    readonly property bool anyShown: model.anyShown
                    readonly property string closeGroupLabel: model.closeGroupLabel
                    width: ListView.view.width
                    sourceComponent: model.heading ? headingRow : categoryRow
                    focus: ListView.isCurrentItem
                }
                BodyText {
                    anchors.centerIn: parent
                    visible: list.model && list.model.noCategories
                    text: "Kategori bulunamadı"
                }
            }
        }

        Component {
            id: headingRow
            FocusScope {
                id: head
                readonly property var row: parent
                focus: true
                height: Theme.controlTall
                RowLayout {
                    anchors.fill: parent
                    anchors.topMargin: Theme.spaceSm
                    spacing: Theme.spaceS
                    Heading {
                        text: head.row.name
                        font.pixelSize: Theme.textBody
                    }
                    Caption {
                        Layout.fillWidth: true
                        text: head.row.countText
                    }
                    VButton {
                        id: openGroup
                        visible: head.row.anyHidden
                        focus: visible
                        kind: VButton.Text
                        text: "Hepsini aç"
                        onClicked: list.model.setGroupHidden(head.row.group, false)
                        KeyNavigation.right: closeGroup
                    }
                    VButton {
                        id: closeGroup
                        visible: head.row.anyShown
                        focus: !head.row.anyHidden
                        kind: VButton.Text
                        text: head.row.closeGroupLabel
                        onClicked: list.model.setGroupHidden(head.row.group, true)
                    }
                }
            }
        }

        Component {
            id: categoryRow
            VSwitch {
                id: cat
                readonly property var row: parent
                focus: true
                height: 56
                atEnd: true
                leftPadding: Theme.spaceM
                rightPadding: Theme.spaceS
                text: row.name
                on: !row.hidden
                Accessible.description: row.countText
                onRequested: value => list.model.setHiddenAt(row.index, !value)
                background: Rectangle {
                    radius: Theme.radiusL
                    color: cat.hovered ? Theme.hoverOverlay : "transparent"
                    FocusRing { shown: cat.activeFocus; ringRadius: Theme.radiusL }
                }
                contentItem: ColumnLayout {
                    spacing: Theme.spaceHair
                    BodyText {
                        Layout.fillWidth: true
                        Layout.rightMargin: 56
                        text: cat.row.name
                        elide: Text.ElideRight
                        color: cat.on ? Theme.text : Theme.secondaryText
                        font.strikeout: !cat.on
                    }
                    Caption {
                        text: cat.row.countText
                        font.pixelSize: Theme.textCaption
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TopBar {
            Layout.fillWidth: true
            title: "Kategorileri yönet"
            onBackClicked: Navigator.back()
        }
        TabBar {
            id: tabBar
            visible: manager.tabs.length > 1
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(Theme.columnMaxWidth, root.width - 2 * Theme.spaceL)
            Layout.bottomMargin: Theme.spaceXxs
            background: Rectangle {
                color: "transparent"
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.divider }
            }
            Repeater {
                model: manager.tabs
                delegate: TabButton {
                    id: tabButton
                    required property string modelData
                    text: modelData
                    implicitHeight: Theme.control
                    Accessible.name: modelData
                    contentItem: Text {
                        text: tabButton.text
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: tabButton.checked ? Theme.text : Theme.secondaryText
                        font.pixelSize: Theme.textBody
                        font.weight: tabButton.checked ? Font.Bold : Font.Medium
                    }
                    background: Rectangle {
                        color: tabButton.hovered ? Theme.hoverOverlay : "transparent"
                        radius: Theme.radiusMl
                        border.width: tabButton.visualFocus ? Theme.ringWidth : 0
                        border.color: Theme.accent
                        Rectangle {
                            anchors.bottom: parent.bottom
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: parent.width - 24
                            height: 3
                            radius: 1.5
                            color: Theme.accent
                            visible: tabButton.checked
                        }
                    }
                }
            }
        }
        SwipeView {
            id: pages
            Layout.fillHeight: true
            Layout.preferredWidth: Math.min(Theme.columnMaxWidth, root.width - 2 * Theme.spaceL)
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spaceS
            Layout.bottomMargin: Theme.spaceS
            clip: true
            focus: true
            interactive: count > 1
            currentIndex: tabBar.currentIndex
            onCurrentIndexChanged: tabBar.currentIndex = currentIndex
            // The panes beside the current one are off screen: shown only while a swipe brings
            // them in, so that Tab and a screen reader never reach them.
            readonly property bool dragging: (contentItem as ListView)?.moving ?? false
            SwitchList {
                focus: SwipeView.isCurrentItem
                visible: SwipeView.isCurrentItem || pages.dragging
                model: root.liveModel
            }
            Repeater {
                // The movie and series tabs, for panel playlists.
                model: manager.tabs.length > 1 ? 2 : 0
                delegate: Item {
                    id: vodPane
                    required property int index
                    readonly property bool waiting: index === 0 ? manager.moviesWaiting : manager.seriesWaiting
                    focus: SwipeView.isCurrentItem
                    visible: SwipeView.isCurrentItem || pages.dragging
                    LoadingIndicator {
                        anchors.centerIn: parent
                        visible: vodPane.waiting
                        running: visible
                        palette.dark: Theme.accent
                        Accessible.name: "Yükleniyor"
                    }
                    SwitchList {
                        anchors.fill: parent
                        visible: !vodPane.waiting
                        focus: true
                        model: vodPane.index === 0 ? manager.movies : manager.series
                    }
                }
            }
        }
    }
}
