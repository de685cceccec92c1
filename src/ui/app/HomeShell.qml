// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T

// The main screen once a playlist is ready: six tabs behind a rail (wide) or a bottom bar.
FocusScope {
    id: root
    readonly property bool wide: VMetrics.isExpanded(width)

    HomeShellViewModel { id: shell }
    // The first frame holds only the current tab; once it is on screen the others are made in
    // the background, one after another, so that switching to them stays instant.
    readonly property bool drawn: App.drawnView === RootView.Shell
    onDrawnChanged: warmNext()
    // The live tab last: its player waits for libmpv, which is being opened meanwhile.
    readonly property var warmOrder: [0, 2, 3, 5, 4, 1]
    function warmNext() {
        if (!drawn) return
        for (const i of warmOrder) {
            const page = tabPages.itemAt(i)
            if (!page || page.made) continue
            page.made = true
            if (page.loading) return
        }
    }

    // The movie or series tab with the detail page of one item over it.
    signal detailAsked(bool isSeries, string id)
    function openDetail(isSeries, id) {
        shell.go(isSeries ? 3 : 2)
        detailAsked(isSeries, id)
    }

    Rectangle { anchors.fill: parent; color: Theme.background }

    component Destination: T.TabButton {
        id: dest
        required property int index
        required property var modelData
        readonly property bool current: shell.currentIndex === index
        checkable: false
        checked: current
        text: modelData.label
        focusPolicy: Qt.StrongFocus
        Accessible.name: modelData.label
        onClicked: shell.go(index)
        Keys.onReturnPressed: shell.go(index)
        Accessible.onPressAction: shell.go(index)
        Keys.onEnterPressed: shell.go(index)
        // Arrows walk the destinations, along the rail or the bar.
        Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus()
        Keys.onRightPressed: nextItemInFocusChain(true).forceActiveFocus()
        Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus()
        Keys.onLeftPressed: nextItemInFocusChain(false).forceActiveFocus()
        background: Rectangle {
            radius: Theme.radiusLx
            color: dest.current ? Theme.raised : dest.hovered ? Theme.hoverOverlay : "transparent"
            border.width: dest.visualFocus ? Theme.ringWidth : 0
            border.color: Theme.accent
        }
        // Icon and label centred in the pill, so the space above and below them is even.
        // Both the rail and the bar give a destination its size, so the item needs none of its own.
        contentItem: Item {
            Column {
                anchors.centerIn: parent
                spacing: Theme.spaceXxs
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: dest.modelData.icon
                    color: dest.current ? Theme.accent : Theme.secondaryText
                }
                Caption {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: dest.modelData.label
                    font.pixelSize: Theme.textCaption
                    font.weight: dest.current ? Font.Bold : Font.Medium
                    color: dest.current ? Theme.text : Theme.secondaryText
                }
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
            anchors.topMargin: Theme.spaceXl
            anchors.bottomMargin: Theme.spaceL
            spacing: Theme.spaceS
            BrandMark { size: Theme.iconM; Layout.alignment: Qt.AlignHCenter; Layout.bottomMargin: Theme.spaceL }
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
            id: tabPages
            model: shell.tabs
            delegate: FocusScope {
                id: tab
                required property int index
                required property var modelData
                readonly property bool current: shell.currentIndex === index
                // Made when first shown, or in the background; then kept, with its scroll
                // positions, search and selections.
                property bool made: false
                readonly property bool loading: page.status === Loader.Loading
                Component.onCompleted: if (shell.currentIndex === index) made = true
                Connections {
                    target: shell
                    function onCurrentIndexChanged() { if (shell.currentIndex === tab.index) tab.made = true }
                }
                Loader {
                    id: page
                    // The layout sizes only the tab on screen: one made in the background takes the
                    // size it will be shown at, so that it does not lay itself out twice.
                    width: tabs.width
                    height: tabs.height
                    focus: true
                    active: tab.made
                    // Out of sight it is made between frames; when shown it is finished at once.
                    asynchronous: !tab.current
                    onLoaded: Qt.callLater(root.warmNext)
                    sourceComponent: tab.index === 0 ? homeTab : tab.index === 1 ? liveTab
                                   : tab.index === 2 || tab.index === 3 ? vodTab
                                   : tab.index === 4 ? guideTab : tab.index === 5 ? accountTab : pending
                    Component {
                        id: homeTab
                        HomeTab { switcher: shell; onDetailRequested: (isSeries, id) => root.openDetail(isSeries, id) }
                    }
                    // The live tab starts afresh by itself when another playlist is selected.
                    Component { id: liveTab; LiveScreen { active: shell.currentIndex === 1 } }
                    // "Filmler" and "Diziler"
                    Component {
                        id: vodTab
                        VodBrowser {
                            id: browser
                            kind: tab.index - 2
                            focus: true
                            Connections {
                                target: root
                                function onDetailAsked(isSeries, id) {
                                    if (browser.kind === (isSeries ? 1 : 0)) browser.showDetail(isSeries, id)
                                }
                            }
                        }
                    }
                    Component {
                        id: guideTab
                        // Enter on a programme plays it: the live tab shows it.
                        GuideScreen {
                            vm: App.guide
                            active: shell.currentIndex === 4
                            Connections {
                                target: App.guide
                                function onPlayed() { shell.go(1) }
                            }
                        }
                    }
                    Component { id: accountTab; AccountScreen {} }
                    Component {
                        id: pending
                        EmptyState { iconName: tab.modelData.icon; text: shell.pendingText(tab.index) }
                    }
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
        height: root.wide ? 0 : Theme.barHeight
        color: Theme.navigation
        Rectangle { width: parent.width; height: 1; color: Theme.divider }
        RowLayout {
            anchors.fill: parent
            anchors.margins: Theme.spaceXxs
            spacing: Theme.spaceXxs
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
