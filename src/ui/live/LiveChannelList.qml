// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic

// The channels of the selected category, rows of 66 built as they scroll in; each category keeps
// its own scroll position.
ListView {
    id: list
    required property LiveViewModel vm
    required property var screen
    objectName: "liveChannels"
    clip: true
    model: vm.channels
    reuseItems: true
    keyNavigationEnabled: true
    activeFocusOnTab: true
    boundsBehavior: Flickable.StopAtBounds
    highlightMoveDuration: 0
    ScrollBar.vertical: VScrollBar {}
    Accessible.role: Accessible.List
    Accessible.name: vm.selectionLabel

    // Each category keeps where the list was: saved as the selection leaves it, restored once the
    // new rows are in.
    function restore() {
        const y = vm.scrollFor(vm.categoryId)
        contentY = Math.max(0, Math.min(y, contentHeight - height))
        currentIndex = count > 0 ? Math.max(0, Math.min(count - 1, Math.floor((contentY + 1) / 66))) : -1
    }
    Component.onCompleted: restore()
    Component.onDestruction: vm.saveScroll(vm.categoryId, contentY)
    Connections {
        target: list.vm
        function onListSwitching(id) { list.vm.saveScroll(id, list.contentY) }
        function onListSwitched() { restoreLater.restart() }
    }
    Timer { id: restoreLater; interval: 0; onTriggered: list.restore() }

    // A held arrow moves once a frame, by the repeats that came since the last one.
    HeldKeys {
        target: list
        onAdvance: rows => {
            if (list.count === 0) return
            list.currentIndex = Math.max(0, Math.min(list.count - 1, list.currentIndex + rows))
            list.positionViewAtIndex(list.currentIndex, ListView.Contain)
        }
    }

    delegate: LiveChannelRow {
        vm: list.vm
        screen: list.screen
        listName: ChannelList.Channels
        categoryLine: list.vm.categoryLine
        recentsEntry: list.vm.recentsEntry
        onTapped: list.currentIndex = index
    }

    EmptyState {
        anchors.fill: parent
        visible: list.count === 0
        iconName: list.vm.emptyIcon
        text: list.vm.emptyText
    }
}
