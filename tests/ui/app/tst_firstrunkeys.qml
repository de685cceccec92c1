// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Velmor

// The first-run screen in its list layout (899 wide) and its wide layout (900): the device card's
// cells are keyboard stops with their labels, and the wide layout starts in the form.
Item {
    id: root
    width: 899
    height: 800

    PlaylistsScreen {
        id: screen
        anchors.fill: parent
        firstRun: true
        focus: true
    }

    TestCase {
        name: "FirstRunKeys"
        when: windowShown

        function focused() {
            let item = root.Window.activeFocusItem
            while (item && !item.Accessible.name) item = item.parent
            return item ? item.Accessible.name : ""
        }

        function test_listLayoutOrder() {
            root.width = 899
            compare(screen.wide, false)
            screen.forceActiveFocus()
            const seen = []
            for (let i = 0; i < 4; ++i) {
                keyClick(Qt.Key_Tab)
                seen.push(focused())
            }
            verify(seen.indexOf("Cihaz ID: —") >= 0, seen.join(" | "))
            verify(seen.indexOf("Anahtar: —") > seen.indexOf("Cihaz ID: —"), seen.join(" | "))
            verify(seen.indexOf("Xtream Codes") > seen.indexOf("Anahtar: —"), seen.join(" | "))
        }

        function test_wideLayoutStartsInForm() {
            root.width = 900
            compare(screen.wide, true)
            screen.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(["Xtream Codes", "M3U URL", "Ad (isteğe bağlı)"].indexOf(focused()) >= 0, focused())
            root.width = 899
        }
    }
}
