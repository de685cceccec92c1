import QtQuick
import Velmor
import QtQuick.Controls.Basic

// The poster grid of a browser view model: its columns and cells come from the model, cells are
// made as they scroll into view and reused. With remembersOffset the offset is kept per kind and
// selection for as long as the model lives.
GridView {
    id: grid
    required property VodBrowserModel browser
    property bool remembersOffset: false
    signal menu(int row, point at)

    // The model's width plus one gap, so that exactly `columns` cells fit each row.
    leftMargin: 16
    topMargin: 8
    bottomMargin: 32
    cellWidth: browser.cellWidth + 12 // the column gap
    cellHeight: browser.cellHeight + 18
    model: browser
    clip: true
    reuseItems: true
    keyNavigationEnabled: true
    boundsBehavior: Flickable.StopAtBounds
    cacheBuffer: Math.round(cellHeight * 2)
    activeFocusOnTab: true
    Accessible.role: Accessible.List
    Accessible.name: browser.selectionLabel
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    // A new list starts with its first cell current, so that the arrows have a place to start from.
    onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0
    property string offsetKey: browser.scrollKey
    onOffsetKeyChanged: if (remembersOffset) restoreLater.restart()
    // After the rows of the new selection are in.
    Timer {
        id: restoreLater
        interval: 0
        onTriggered: grid.contentY = grid.browser.savedOffset(grid.offsetKey) - grid.topMargin
    }
    onContentYChanged: if (remembersOffset && count > 0) browser.saveOffset(offsetKey, contentY + topMargin)

    delegate: FocusScope {
        id: cell
        required property int index
        required property string itemId
        required property string title
        required property string subtitle
        required property string image
        required property real progress
        required property bool favorite
        width: grid.cellWidth
        height: grid.cellHeight
        PosterCard {
            width: grid.browser.cellWidth
            height: grid.browser.cellHeight
            focus: cell.GridView.isCurrentItem
            image: cell.image
            title: cell.title
            subtitle: cell.subtitle
            progress: cell.progress
            favorite: cell.favorite
            onClicked: { grid.currentIndex = cell.index; grid.browser.open(cell.index) }
            onMenuRequested: (at) => grid.menu(cell.index, at)
        }
    }
}
