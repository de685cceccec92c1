// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Velmor

// A page on top with a shield: no press or wheel turn reaches what lies under it, whatever the
// button, and the page's own handlers (a tap on the page itself, a button on it) still get theirs.
Item {
    id: root
    width: 600
    height: 400
    property var below: []

    Item {
        id: underneath
        anchors.fill: parent
        TapHandler { acceptedButtons: Qt.AllButtons; onTapped: (p, b) => root.below.push("tap " + b) }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onPressed: (m) => root.below.push("press " + m.button)
            onWheel: (w) => root.below.push("wheel")
        }
    }

    Item {
        id: page
        anchors.fill: parent
        property int taps: 0
        property int clicks: 0
        // A tap handler on the page grabs its press (WithinBounds): a passive one lets it go on down.
        TapHandler { gesturePolicy: TapHandler.WithinBounds; onTapped: page.taps++ }
        PointerShield {}
        Rectangle {
            id: button
            x: 400; y: 300; width: 100; height: 50
            MouseArea { anchors.fill: parent; onClicked: page.clicks++ }
        }
    }

    TestCase {
        name: "PointerShield"
        when: windowShown

        function init() { root.below = []; page.taps = 0; page.clicks = 0 }

        function test_nothingReachesUnderneath_data() {
            return [{tag: "left", button: Qt.LeftButton}, {tag: "right", button: Qt.RightButton},
                    {tag: "middle", button: Qt.MiddleButton}, {tag: "back", button: Qt.BackButton}]
        }
        function test_nothingReachesUnderneath(data) {
            mouseClick(page, 100, 100, data.button)
            mouseClick(button, 10, 10, data.button)
            mouseWheel(page, 100, 100, 0, -120)
            wait(50)
            compare(root.below, [])
        }

        function test_thePageKeepsItsOwn() {
            mouseClick(page, 100, 100, Qt.LeftButton)
            tryCompare(page, "taps", 1)
            mouseClick(button, 10, 10, Qt.LeftButton)
            compare(page.clicks, 1)
        }
    }
}
