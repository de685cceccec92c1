// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Velmor

// The icon font and the monospace font come with the program: drawn on a machine that has
// neither installed, icons and codes still use them and no text falls back to another font.
Item {
    id: root
    width: 600
    height: 300

    Text { id: icon; font.family: Theme.iconFont; font.pixelSize: 24; text: "home" }
    Text { id: mono; y: 40; font.family: Theme.monoFont; text: "AB12 CD34" }
    Text { id: monoBold; y: 80; font.family: Theme.monoFont; font.weight: Font.ExtraBold; text: "AB12" }

    TestCase {
        name: "Fonts"
        when: windowShown

        function test_bundledFonts() {
            compare(icon.fontInfo.family, "Material Icons")
            // the ligature draws one glyph, not the word
            verify(icon.contentWidth <= 26, "icon drawn " + icon.contentWidth + " px wide")
            compare(mono.fontInfo.family, "DejaVu Sans Mono")
            compare(monoBold.fontInfo.family, "DejaVu Sans Mono")
            compare(monoBold.fontInfo.bold, true)
        }
    }
}
