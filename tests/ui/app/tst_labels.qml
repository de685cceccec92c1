// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Velmor

// Upper-cased labels follow the Turkish rules, whichever primitive draws them.
Item {
    id: root
    width: 600
    height: 400

    SectionLabel { id: section }
    AccountSection { id: account }

    TestCase {
        name: "Labels"
        when: windowShown

        function labelText(item) {
            for (let i = 0; i < item.children.length; ++i)
                if (item.children[i].text !== undefined && item.children[i].visible) return item.children[i].text
            return ""
        }

        function test_turkishCapitals_data() {
            return [
                {tag: "tercihler", label: "Tercihler", upper: "TERCİHLER"},
                {tag: "abonelik", label: "Playlist aboneliği", upper: "PLAYLİST ABONELİĞİ"},
                {tag: "tüm", label: "Tüm kategoriler", upper: "TÜM KATEGORİLER"},
                {tag: "dotless", label: "Işık", upper: "IŞIK"},
            ]
        }
        function test_turkishCapitals(data) {
            section.label = data.label
            compare(section.text, data.upper)
            account.title = data.label
            compare(labelText(account), data.upper)
        }
    }
}
