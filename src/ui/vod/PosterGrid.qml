// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic

// The poster grid of a browser view model: its columns and cells come from the model. A list of
// rows, each holding a row of cards: the list reuses a row that scrolls out for the one that
// scrolls in, so scrolling rebinds cards instead of making new ones (the grid view of this Qt
// makes and destroys every cell). The arrows move the current cell as in a grid; Up from the first
// row is left to the owner. With remembersOffset the offset is kept per kind and selection for as
// long as the model lives.
FocusScope {
    id: grid
    required property VodBrowserModel browser
    property bool remembersOffset: false
    // Without rows while false: a grid kept hidden costs no cards.
    property bool active: true
    // The current cell, an index into the model.
    property int currentIndex: -1
    readonly property int count: browser.count
    readonly property QtObject model: browser
    readonly property real cellWidth: browser.cellWidth + VMetrics.gridGap
    readonly property real cellHeight: browser.cellHeight + VMetrics.gridRowGap
    readonly property real rowMargin: VMetrics.pageMargin
    property alias contentY: list.contentY
    readonly property alias contentHeight: list.contentHeight
    signal menu(int row, point at)

    activeFocusOnTab: true
    Accessible.role: Accessible.List
    Accessible.name: browser.selectionLabel

    // The cell of an index, when its row is made.
    function itemAtIndex(i: int): Item {
        const row = list.itemAtIndex(Math.floor(i / browser.columns))
        const cells = row ? row.children[0].children : [] // in the row's clip item
        for (let k = 0; k < cells.length; ++k)
            if (cells[k].objectName === "cell" + i) return cells[k]
        return null
    }
    function moveTo(i: int) {
        currentIndex = i
        list.positionViewAtIndex(Math.floor(i / browser.columns), ListView.Contain)
    }

    // A new list starts with its first cell current, so that the arrows have a place to start from.
    onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0
    Connections {
        target: grid.browser
        function onModelReset() {
            grid.currentIndex = grid.browser.count > 0 ? 0 : -1
            list.positionViewAtBeginning()
        }
    }
    property string offsetKey: browser.scrollKey
    onOffsetKeyChanged: if (remembersOffset) restoreLater.restart()
    // After the rows of the new selection are in.
    Timer {
        id: restoreLater
        interval: 0
        onTriggered: list.contentY = grid.browser.savedOffset(grid.offsetKey) - list.topMargin
    }

    ListView {
        id: list
        anchors.fill: parent
        focus: true
        topMargin: Theme.spaceS
        bottomMargin: Theme.spaceHuge
        clip: true
        reuseItems: true
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: Math.round(grid.cellHeight * 2)
        model: grid.active && grid.browser.columns > 0 ? Math.ceil(grid.count / grid.browser.columns) : 0
        currentIndex: grid.currentIndex < 0 ? -1 : Math.floor(grid.currentIndex / grid.browser.columns)
        highlightFollowsCurrentItem: false
        ScrollBar.vertical: VScrollBar {}
        onContentYChanged: if (grid.remembersOffset && grid.count > 0)
                               grid.browser.saveOffset(grid.offsetKey, contentY + topMargin)

        Keys.onPressed: (event) => {
            const action = KeyMap.action(KeyMap.PosterGrid, event.key, event.isAutoRepeat)
            event.accepted = action !== KeyMap.None
            switch (action) {
            case KeyMap.MoveLeft:
                if (grid.currentIndex > 0) grid.moveTo(grid.currentIndex - 1)
                break
            case KeyMap.MoveRight:
                if (grid.currentIndex + 1 < grid.count) grid.moveTo(grid.currentIndex + 1)
                break
            case KeyMap.MoveDown:
                if (grid.currentIndex + grid.browser.columns < grid.count)
                    grid.moveTo(grid.currentIndex + grid.browser.columns)
                break
            case KeyMap.MoveUp:
                if (grid.currentIndex >= grid.browser.columns) grid.moveTo(grid.currentIndex - grid.browser.columns)
                else event.accepted = false
                break
            }
        }

        delegate: PosterRowItem {}
    }

    // A held arrow moves once a frame, by the rows of repeats that came since the last one.
    HeldKeys {
        target: grid
        onAdvance: rows => {
            const columns = grid.browser.columns
            if (columns <= 0 || grid.currentIndex < 0) return
            let i = grid.currentIndex + rows * columns
            while (i >= grid.count) i -= columns
            while (i < 0) i += columns
            if (i !== grid.currentIndex) grid.moveTo(i)
        }
    }

    component PosterRowItem: FocusScope {
        id: row
        required property int index
        width: list.width
        height: grid.cellHeight
        focus: ListView.isCurrentItem

        // A clip of each row, a margin larger than the row so that the focused card's growth still
        // shows. Under it the cards' coordinates stay small however deep the list scrolls: the
        // scene graph stops merging geometry a million pixels away from its batch root, and the
        // frame that crosses that line rebuilds every batch.
        Item {
            id: strip
            x: -grid.rowMargin
            y: -grid.rowMargin
            width: row.width + 2 * grid.rowMargin
            height: row.height + 2 * grid.rowMargin
            clip: true

            Repeater {
                id: cells
                model: grid.browser.columns
                delegate: FocusScope {
                    id: cell
                    required property int index
                    objectName: "cell" + cellIndex
                    readonly property int cellIndex: row.index * grid.browser.columns + index
                    // Read in C++ at the index; follows every change of the rows or their data.
                    readonly property VodCell fields: VodCell {
                        browser: grid.browser
                        index: cell.cellIndex
                    }
                    readonly property string itemId: fields.itemId
                    x: grid.rowMargin + VMetrics.pageMargin + index * grid.cellWidth
                    y: grid.rowMargin
                    width: grid.cellWidth
                    height: grid.cellHeight
                    visible: cellIndex < grid.count
                    focus: cellIndex === grid.currentIndex
                    PosterCard {
                        width: grid.browser.cellWidth
                        height: grid.browser.cellHeight
                        focus: true
                        image: cell.fields.image
                        title: cell.fields.title
                        subtitle: cell.fields.subtitle
                        progress: cell.fields.progress
                        favorite: cell.fields.favorite
                        onClicked: { grid.currentIndex = cell.cellIndex; grid.browser.open(cell.cellIndex) }
                        onMenuRequested: (at) => grid.menu(cell.cellIndex, at)
                    }
                }
            }
        }
    }
}
