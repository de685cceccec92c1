// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic

// The themed scroll bar: a 6 px thumb in white at 18 %, shown while the content can scroll.
ScrollBar {
    id: bar
    policy: ScrollBar.AsNeeded
    padding: Theme.spaceXxs
    contentItem: Rectangle {
        implicitWidth: Theme.scrollThumbWidth
        implicitHeight: Theme.scrollThumbWidth
        radius: width / 2
        color: Theme.scrollThumb
        opacity: bar.policy === ScrollBar.AlwaysOn || (bar.size < 1.0 && bar.size > 0) ? 1 : 0
    }
}
