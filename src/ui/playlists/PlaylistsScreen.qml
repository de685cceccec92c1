// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The device's playlists with the add form. First run: explains how to add one, shows the device
// card and watches for playlists added elsewhere; otherwise a pushed page with a back arrow.
FocusScope {
    id: root
    property bool firstRun: false
    readonly property bool wide: firstRun && VMetrics.isExpanded(width)
    property int pendingDeleteId: 0

    Rectangle { anchors.fill: parent; color: Theme.background }

    Connections {
        target: Session
        function onDeleteFailed(text) { ToastHost.showSnackbar(text) }
        function onSelected(id) { if (!root.firstRun && Navigator.depth > 0) Navigator.back() }
    }

    function askDelete(id, name) {
        pendingDeleteId = id
        deleteDialog.body = name
        deleteDialog.open()
    }

    VDialog {
        id: deleteDialog
        title: "Playlist silinsin mi?"
        cancelText: "Vazgeç"
        acceptText: "Sil"
        destructive: true
        onAccepted: Session.deletePlaylist(root.pendingDeleteId)
    }

    component Tiles: Column {
        spacing: Theme.spaceSm
        Repeater {
            model: Session.playlists
            delegate: PlaylistTile {
                width: parent.width
                onClicked: Session.selectPlaylist(playlistId)
                onEditClicked: Navigator.editPlaylist(playlistId)
                onDeleteClicked: root.askDelete(playlistId, name)
            }
        }
    }

    component Note: Text {
        text: "Velmor yalnızca bir medya oynatıcıdır; içerik sağlamaz veya satmaz. Yalnızca erişim hakkına sahip olduğunuz içerikleri ekleyin."
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Theme.secondaryText
        font.pixelSize: Theme.textCaption
        lineHeight: Theme.lineNormal
    }

    component AddForm: AddPlaylistForm {
        onDone: if (!root.firstRun && Navigator.depth > 0) Navigator.back()
    }

    Loader {
        anchors.fill: parent
        active: root.wide
        focus: root.wide
        sourceComponent: FirstRunWide {
            tiles: Component { Tiles {} }
            form: Component { AddForm {} }
            note: Component { Note {} }
        }
    }

    // The list layout: every use but first run on a wide window.
    Loader {
        anchors.fill: parent
        active: !root.wide
        focus: !root.wide
        sourceComponent: listLayout
    }

    Component {
        id: listLayout
        FocusScope {
        TopBar {
            id: bar
            width: parent.width
            brand: root.firstRun
            back: !root.firstRun
            title: "Playlistler"
            onBackClicked: Navigator.back()
        }
        RemotePlaylistWatcher { visible: root.firstRun && !root.wide }
        Flickable {
            id: flick
            anchors.top: bar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            contentHeight: listColumn.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: VScrollBar {}
            ColumnLayout {
                id: listColumn
                width: Math.min(flick.width - 2 * Theme.spaceL, Theme.formMaxWidth)
                x: (flick.width - width) / 2
                y: Theme.spaceS
                spacing: Theme.spaceL
                Pill {
                    visible: Session.offline
                    text: "Çevrimdışı"
                    textColor: Theme.secondaryText
                }
                Heading {
                    visible: root.firstRun
                    Layout.fillWidth: true
                    text: "Playlistini ekle"
                    font.pixelSize: Theme.textHeadline
                    wrapMode: Text.WordWrap
                }
                BodyText {
                    visible: root.firstRun
                    Layout.fillWidth: true
                    Layout.topMargin: -Theme.spaceS
                    text: "Xtream bilgilerini veya M3U adresini gir. Bilgilerini web sitesinden de yükleyebilirsin."
                    wrapMode: Text.WordWrap
                    lineHeight: Theme.lineNormal
                }
                DeviceCard {
                    visible: root.firstRun
                    Layout.fillWidth: true
                    Layout.preferredHeight: 78
                }
                Tiles {
                    visible: Session.playlists.count > 0
                    Layout.fillWidth: true
                }
                AddForm {
                    Layout.fillWidth: true
                    focus: true
                }
                Note { Layout.fillWidth: true }
            }
        }
        }
    }
}
