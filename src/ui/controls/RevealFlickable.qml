// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// A vertical Flickable that brings an item of its content column into view, with a margin: for
// tabs whose keyboard walks a long column of controls.
Flickable {
    id: flick
    // The column the revealed items are in; positions are measured in it.
    property Item content

    function reveal(item: Item): void {
        const p = item.mapToItem(flick.content, 0, 0)
        if (p.y < flick.contentY) flick.contentY = Math.max(0, p.y - Theme.spaceL)
        else if (p.y + item.height > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, p.y + item.height - flick.height + Theme.spaceL)
    }
}
