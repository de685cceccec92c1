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
    implicitHeight: Theme.barHeight
    color: Theme.background
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.spaceM
        anchors.rightMargin: Theme.spaceL
        spacing: Theme.spaceS
        IconButton {
            id: backButton
            visible: root.back
            iconName: "arrow_back"
            tip: "Geri"
            onClicked: root.backClicked()
        }
        BrandMark {
            visible: root.brand
            size: Theme.iconXxl
            Layout.leftMargin: Theme.spaceS
        }
        Heading {
            visible: !root.brand
            Layout.fillWidth: true
            text: root.title
            elide: Text.ElideRight
            font.weight: Font.Bold
        }
        Item { Layout.fillWidth: root.brand }
    }
}
