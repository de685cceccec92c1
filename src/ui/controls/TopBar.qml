// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Layouts

// A page's top bar: back arrow and title, or the brand mark alone.
Rectangle {
    id: root
    property string title
    property bool back: true
    property bool brand: false
    signal backClicked()
    implicitHeight: 64
    color: Theme.background
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 16
        spacing: 8
        IconButton {
            id: backButton
            visible: root.back
            iconName: "arrow_back"
            tip: "Geri"
            onClicked: root.backClicked()
        }
        BrandMark {
            visible: root.brand
            size: 26
            Layout.leftMargin: 8
        }
        Text {
            visible: !root.brand
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.text
            font.pixelSize: 20
            font.weight: 700
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Item { Layout.fillWidth: root.brand }
    }
}
