// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Templates as T

// A modal sheet anchored to the bottom of the window: at most 640 wide, inset 8 at the sides and
// below, top corners rounded 20, with a drag handle. Dragging it down or Esc closes it.
Popup {
    id: root
    parent: T.Overlay.overlay
    // The keyboard focus goes back where it was when this opened.
    property Item opener: null
    onAboutToShow: opener = parent ? parent.Window.activeFocusItem : null
    onClosed: if (opener) opener.forceActiveFocus()
    modal: true
    focus: true
    width: Math.min(parent ? parent.width - 2 * Theme.spaceS : Theme.sheetMaxWidth, Theme.sheetMaxWidth)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - 8 : 0
    padding: 0
    topPadding: Theme.spaceXxl
    bottomPadding: Theme.spaceM
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    T.Overlay.modal: Rectangle { color: Theme.scrim }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Theme.quickMs } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Theme.fastMs } }

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: Theme.radiusXxl
            color: Theme.panel
            // Square lower corners: only the top ones are rounded.
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: Theme.panel }
        }
        Rectangle {
            width: Theme.handleWidth; height: Theme.handleHeight; radius: Theme.radiusXs
            color: Theme.border
            anchors.horizontalCenter: parent.horizontalCenter
            y: Theme.spaceSm
        }
        DragHandler {
            target: null
            yAxis.enabled: true
            xAxis.enabled: false
            onActiveChanged: if (!active && centroid.position.y - centroid.pressPosition.y > 60) root.close()
        }
    }
}
