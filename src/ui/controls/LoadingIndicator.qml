// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Velmor

// The busy indicator of every screen: a ring of dots with a bright one stepping round. A timer moves
// it, not an animation: an animation asks for the next frame as soon as one is drawn, which without
// vsync (software rendering) redraws the whole window hundreds of times a second. Ten steps a second
// stay below any display's rate and cost a few frames; hidden, it draws nothing.
T.BusyIndicator {
    id: control
    implicitWidth: 60
    implicitHeight: 60
    padding: Math.round(Math.min(width, height) / 10)

    readonly property int dots: 10
    property int head: 0
    Timer {
        interval: Theme.busyStepMs
        repeat: true
        running: control.running && control.visible
        onTriggered: control.head = (control.head + 1) % control.dots
    }

    contentItem: Item {
        opacity: control.running ? 1 : 0
        Repeater {
            model: control.dots
            Rectangle {
                required property int index
                readonly property real side: Math.min(control.availableWidth, control.availableHeight)
                readonly property real angle: 2 * Math.PI * index / control.dots
                readonly property real reach: (side - width) / 2
                width: Math.max(3, side / 6)
                height: width
                radius: width / 2
                x: control.availableWidth / 2 + reach * Math.sin(angle) - width / 2
                y: control.availableHeight / 2 - reach * Math.cos(angle) - height / 2
                color: Theme.accent
                // the head brightest, the dots behind it fading
                opacity: 1 - 0.1 * ((control.head - index + control.dots) % control.dots)
            }
        }
    }
}
