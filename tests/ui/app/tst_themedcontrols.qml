// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Velmor
import QtQuick.Controls.Basic

// The themed controls: scroll-bar thumbs in white at 18 %, 6 px wide; the switch amber when on;
// destructive buttons in the error colour, in dialogs too.
Item {
    id: root
    width: 600
    height: 400

    Flickable {
        id: flick
        width: 200
        height: 100
        contentHeight: 1000
        ScrollBar.vertical: VScrollBar { id: bar }
    }
    VSwitch { id: toggle; y: 120; text: "Yetişkin kategorilerini göster"; on: true }
    VButton { id: remove; y: 180; kind: VButton.Text; destructive: true; text: "PIN'i kaldır" }
    VButton { id: plain; y: 240; kind: VButton.Text; text: "Vazgeç" }
    VDialog { id: dialog; title: "Playlist silinsin mi?"; cancelText: "Vazgeç"; acceptText: "Sil"; destructive: true }

    TestCase {
        name: "ThemedControls"
        when: windowShown

        function test_scrollThumb() {
            compare(bar.contentItem.color, Theme.scrollThumb)
            compare(bar.contentItem.width, 6)
            verify(bar.contentItem.opacity > 0)
        }
        function test_switchIsAmber() {
            compare(toggle.indicator.color, Theme.accent)
        }
        function test_destructive() {
            compare(remove.labelColor, Theme.error)
            compare(plain.labelColor, Theme.accent)
            dialog.open()
            tryVerify(() => dialog.opened)
            const accept = findChild(dialog.contentItem, "acceptButton")
            verify(accept)
            compare(accept.destructive, true)
            compare(accept.labelColor, Theme.accentInk)
            dialog.close()
        }
    }
}
