// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Layouts

// A titled group of rows on the "Hesap" tab, on a panel, with an optional note below.
ColumnLayout {
    id: section
    property string title
    property string description
    default property alias rows: box.data
    Layout.fillWidth: true
    Layout.bottomMargin: Theme.spaceL
    spacing: Theme.spaceS
    Caption {
        text: CommonText.upperTr(section.title)
        font.pixelSize: Theme.textLabel
        font.weight: Font.DemiBold
        font.letterSpacing: Theme.labelTracking
        leftPadding: Theme.spaceXxs
        Accessible.role: Accessible.Heading
        Accessible.name: section.title
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight
        radius: Theme.radiusLx
        color: Theme.panel
        border.width: Theme.hairline
        border.color: Theme.border
        ColumnLayout {
            id: box
            width: parent.width
            spacing: 0
        }
    }
    Caption {
        Layout.fillWidth: true
        visible: section.description.length > 0
        text: section.description
        wrapMode: Text.WordWrap
        font.pixelSize: Theme.textCaption
        leftPadding: Theme.spaceXxs
    }
}
