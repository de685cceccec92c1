// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Velmor

// The category picker's adult switch keeps its whole label at the widths the side panel takes
// between the breakpoints: it wraps instead of being cut off.
Item {
    id: root
    width: 900
    height: 800

    LiveViewModel { id: vm }
    CategoryPicker { id: picker; vm: vm; height: 800 }

    TestCase {
        name: "PickerWidth"
        when: windowShown

        function findSwitch(item) {
            if (item.text === "Yetişkin kategorilerini göster" && item.indicator !== undefined) return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findSwitch(item.children[i])
                if (found) return found
            }
            return null
        }
        function test_adultLabelWhole_data() {
            return [{tag: "220", width: 220}, {tag: "280", width: 280}, {tag: "360", width: 360}]
        }
        function test_adultLabelWhole(data) {
            picker.width = data.width
            const toggle = findSwitch(picker)
            verify(toggle)
            waitForRendering(picker)
            verify(!toggle.contentItem.truncated, "label cut off at " + data.width + " px")
            verify(toggle.height >= toggle.contentItem.implicitHeight)
        }
    }
}
