// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Velmor

// Keyboard alone: Tab walks the form in reading order, the segments switch with arrows and
// Enter, Return in the password field submits, and a failed check puts the focus on the field.
Item {
    id: root
    width: 900
    height: 800

    AddPlaylistForm {
        id: form
        width: 560
        focus: true
    }

    TestCase {
        name: "FormKeys"
        when: windowShown

        function focused() {
            let item = root.Window.activeFocusItem
            while (item && !item.Accessible.name) item = item.parent
            return item ? item.Accessible.name : ""
        }

        function init() {
            form.form.xtream = true
            form.form.url = ""
            form.form.username = ""
            form.form.password = ""
        }

        function test_tabOrderAndSubmit() {
            form.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            const order = []
            for (let i = 0; i < 8; ++i) {
                order.push(focused())
                if (i < 7) keyClick(Qt.Key_Tab)
            }
            compare(order, ["Xtream Codes", "M3U URL", "Bu bilgisayardaki dosya", "Ad (isteğe bağlı)",
                            "Sunucu adresi", "Kullanıcı adı", "Şifre", "Ekle ve yükle"])
            // Enter on the button with empty fields: the check fails, the address field takes focus.
            keyClick(Qt.Key_Return)
            compare(form.form.urlError, "Zorunlu alan")
            compare(focused(), "Sunucu adresi")
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_Return) // next field
            compare(focused(), "Kullanıcı adı")
            keyClick(Qt.Key_U)
            keyClick(Qt.Key_Return)
            compare(focused(), "Şifre")
            keyClick(Qt.Key_Return) // submits: the password is missing
            compare(form.form.passwordError, "Zorunlu alan")
            compare(form.form.usernameError, "")
        }

        function test_segmentsByKeys() {
            form.form.xtream = true
            form.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            compare(focused(), "Xtream Codes")
            keyClick(Qt.Key_Right)
            compare(form.form.xtream, false)
            compare(focused(), "M3U URL")
            compare(form.form.urlLabel, "M3U adresi")
            keyClick(Qt.Key_Left)
            compare(form.form.xtream, true)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Return)
            compare(form.form.xtream, false)
        }

        // The third kind: a list file, its path field and the button that opens the file dialog.
        function test_fileKindByKeys() {
            form.form.xtream = true
            form.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            compare(form.form.localFile, true)
            compare(focused(), "Bu bilgisayardaki dosya")
            compare(form.form.urlLabel, "Playlist dosyası")
            const order = []
            for (let i = 0; i < 4; ++i) {
                keyClick(Qt.Key_Tab)
                order.push(focused())
            }
            compare(order, ["Ad (isteğe bağlı)", "Playlist dosyası", "Dosya seç", "Ekle ve yükle"])
            keyClick(Qt.Key_Return) // nothing chosen yet
            compare(form.form.urlError, "Zorunlu alan")
            compare(focused(), "Playlist dosyası")
        }
    }
}
