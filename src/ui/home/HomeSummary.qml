// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The top of the home tab: the playlist's name with the refresh and playlists buttons, and the
// three counters, each leading to its tab.
ColumnLayout {
    id: summary
    required property HomeViewModel vm
    property bool wide: false
    // A counter asks for its tab; a control that takes the focus asks to be scrolled into view.
    signal tabRequested(int tab)
    signal revealRequested(Item item)
    Layout.fillWidth: true
    spacing: 0

    component StatCard: AbstractButton {
        id: card
        property string iconName
        property color accent
        property string value
        property int target
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 104
        text: ""
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: caption + ": " + value
        Accessible.onPressAction: card.clicked()
        Keys.onReturnPressed: card.clicked()
        Keys.onEnterPressed: card.clicked()
        onClicked: summary.tabRequested(target)
        onActiveFocusChanged: if (activeFocus) summary.revealRequested(card)
        property string caption
        background: Rectangle {
            radius: Theme.radiusXl
            color: card.hovered ? Theme.raised : Theme.panel
            border.width: Theme.hairline
            border.color: Theme.border
            FocusRing { shown: card.visualFocus; ringRadius: Theme.radiusXl }
        }
        contentItem: ColumnLayout {
            spacing: Theme.spaceXxs
            Icon {
                Layout.leftMargin: Theme.spaceMl
                name: card.iconName
                size: Theme.iconXxl
                color: card.accent
            }
            Heading {
                Layout.leftMargin: Theme.spaceMl
                text: card.value
                Accessible.role: Accessible.StaticText
            }
            Caption {
                Layout.leftMargin: Theme.spaceMl
                text: card.caption
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
        }
    }

    // Header row
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spaceL
        Layout.rightMargin: Theme.spaceM
        Layout.topMargin: Theme.spaceL
        Layout.preferredHeight: 56
        spacing: Theme.spaceM
        BrandMark { visible: !summary.wide; size: Theme.iconXxl }
        Heading {
            Layout.fillWidth: true
            text: Session.activeName.length > 0 ? Session.activeName : (summary.wide ? "Ana sayfa" : "")
            elide: Text.ElideRight
            color: summary.wide ? Theme.text : Theme.secondaryText
            font.pixelSize: summary.wide ? Theme.textHeadline : Theme.textBody
            font.weight: summary.wide ? Font.ExtraBold : Font.Medium
        }
        LoadingIndicator {
            visible: summary.vm.refreshing
            running: summary.vm.refreshing
            implicitWidth: 28
            implicitHeight: 28
            palette.dark: Theme.accent
            Accessible.ignored: true
        }
        IconButton {
            id: refreshButton
            iconName: "refresh"
            tip: "Playlisti yenile"
            enabled: !summary.vm.refreshing
            onClicked: summary.vm.refresh()
            KeyNavigation.right: playlistsButton
            KeyNavigation.down: liveCard
        }
        IconButton {
            id: playlistsButton
            iconName: "playlist_play"
            tip: "Playlistler"
            onClicked: Navigator.openPlaylists()
            KeyNavigation.down: liveCard
        }
    }

    // Counters
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spaceL
        Layout.rightMargin: Theme.spaceL
        Layout.topMargin: Theme.spaceS
        spacing: Theme.spaceSm
        StatCard {
            id: liveCard
            focus: true
            iconName: "live_tv"
            accent: Theme.error
            caption: "Canlı TV"
            value: summary.vm.liveValue
            target: 1
            KeyNavigation.right: moviesCard
            KeyNavigation.up: refreshButton
        }
        StatCard {
            id: moviesCard
            iconName: "movie"
            accent: Theme.info
            caption: "Filmler"
            value: summary.vm.movieValue
            target: 2
            KeyNavigation.right: seriesCard
            KeyNavigation.up: refreshButton
        }
        StatCard {
            id: seriesCard
            iconName: "video_library"
            accent: Theme.violet
            caption: "Diziler"
            value: summary.vm.seriesValue
            target: 3
            KeyNavigation.up: playlistsButton
        }
    }
}
