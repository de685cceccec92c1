// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A pushed page holding the form in edit mode.
FocusScope {
    id: root
    property int playlistId: 0
    Rectangle { anchors.fill: parent; color: Theme.background }
    TopBar {
        id: bar
        width: parent.width
        title: "Playlisti düzenle"
        onBackClicked: Navigator.back()
    }
    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: formBox.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: VScrollBar {}
        AddPlaylistForm {
            id: formBox
            focus: true
            playlistId: root.playlistId
            width: Math.min(parent.width - 2 * Theme.spaceL, Theme.formMaxWidth)
            x: (parent.width - width) / 2
            y: Theme.spaceL
            onDone: Navigator.back()
        }
    }
}
