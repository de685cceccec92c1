// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Velmor

// The item menu by keyboard: the chosen action runs once the menu has closed, Esc runs nothing,
// an empty list opens nothing; the group filter's dialog picks "Tüm gruplar" and Esc keeps the choice.
Item {
    id: root
    width: 900
    height: 700
    property var ran: []

    ItemMenu { id: menu }
    GroupFilter {
        id: filter
        width: 600
        y: 300
        counts: [{prefix: "A", count: 1}, {prefix: "B", count: 2}, {prefix: "C", count: 3},
                 {prefix: "D", count: 4}, {prefix: "E", count: 5}, {prefix: "F", count: 6}]
        onChosen: key => root.ran.push("group:" + key)
    }

    function actions() {
        return [{icon: "star_border", label: "Favorilerden çıkar", destructive: true, run: () => root.ran.push("fav")},
                {icon: "info", label: "Bilgi", run: () => root.ran.push("info")}]
    }

    TestCase {
        name: "MenuKeys"
        when: windowShown

        function init() { root.ran = [] }

        function test_popupRunsAfterClose() {
            menu.show(root.actions(), Qt.point(100, 100), "", "")
            tryVerify(() => root.Window.activeFocusItem && root.Window.activeFocusItem.text === "Favorilerden çıkar")
            keyClick(Qt.Key_Down)
            compare(root.Window.activeFocusItem.text, "Bilgi")
            keyClick(Qt.Key_Return)
            tryCompare(root, "ran", ["info"])
        }

        function test_escapeRunsNothing() {
            menu.show(root.actions(), null, "TR: SHOW TV HD", "Ulusal")
            tryVerify(() => root.Window.activeFocusItem && root.Window.activeFocusItem.text === "Favorilerden çıkar")
            keyClick(Qt.Key_Escape)
            wait(200)
            compare(root.ran, [])
            menu.show([], null, "x", "")
            wait(100)
            compare(root.ran, [])
        }

        function test_groupDialog() {
            filter.selected = "C"
            filter.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Return) // opens "Grup seç"
            tryVerify(() => root.Window.activeFocusItem && root.Window.activeFocusItem.text === "Tüm gruplar")
            keyClick(Qt.Key_Escape)
            wait(200)
            compare(filter.selected, "C")
            compare(root.ran, [])
            keyClick(Qt.Key_Return)
            tryVerify(() => root.Window.activeFocusItem && root.Window.activeFocusItem.text === "Tüm gruplar")
            keyClick(Qt.Key_Return)
            tryCompare(root, "ran", ["group:"])
            compare(filter.selected, "")
        }
    }
}
