// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The "Canlı TV" tab: categories, the channel list with its search, and the preview of what plays.
// Three columns on wide windows, two on medium ones, one on narrow ones.
FocusScope {
    id: root
    property bool active: false
    readonly property LiveViewModel vm: live
    signal fullscreenRequested()
    // The preview box of the arrangement on screen; the video item is put where it shows.
    property Item previewHost: null
    readonly property Item videoHost: player.shown ? player.videoHost : previewHost
    onVideoHostChanged: placeVideo()
    function placeVideo() {
        const video = live.video
        if (!video) return
        video.visible = videoHost !== null
        if (!videoHost) return
        video.parent = videoHost
        video.anchors.fill = videoHost
    }
    onFullscreenRequested: player.open()

    LiveViewModel {
        id: live
        width: root.width
        windowWidth: root.Window.window ? root.Window.window.width : root.width
        activeTab: root.active
        onOpenFullscreen: root.fullscreenRequested()
        onCurrentIdChanged: root.placeVideo()
        onSearchCancelled: root.forceActiveFocus()
    }

    Rectangle { anchors.fill: parent; color: Theme.background }

    ItemMenu { id: menu; objectName: "channelMenu" }
    function channelMenu(id, name, categoryName, favorite, selected, recentsEntry, listName, at) {
        const play = { icon: "play_arrow", label: ChannelLook.playAction(selected), run: () => live.tapChannel(id, listName) }
        const favourite = { icon: favorite ? "star_outline" : "star", label: ChannelLook.favoriteAction(favorite),
                            run: () => live.toggleFavorite(id) }
        const forget = { icon: "history_toggle_off", label: "Son izlenenlerden kaldır", destructive: true,
                         run: () => live.removeRecent(id) }
        menu.show(recentsEntry ? [play, favourite, forget] : [play, favourite], at, name, categoryName)
    }
    VDialog {
        id: clearDialog
        title: "Son izlenenler temizlensin mi?"
        body: "İzleme geçmişindeki kanallar listeden kaldırılır. Favorilerin etkilenmez."
        cancelText: "Vazgeç"
        acceptText: "Temizle"
        onAccepted: if (root.visible) live.clearRecent()
    }
    function confirmClearRecent() { clearDialog.open() }
    BottomSheet {
        id: categorySheet
        height: parent ? parent.height * 0.92 : 600
        Loader {
            anchors.fill: parent
            active: categorySheet.visible
            focus: true
            sourceComponent: CategoryPicker {
                vm: live
                embedded: false
                focus: true
                onPicked: categorySheet.close()
            }
        }
    }
    function openCategorySheet() { categorySheet.open() }

    // Loading, or a failed catalog without channels: nothing else shows.
    ColumnLayout {
        anchors.centerIn: parent
        visible: live.loading
        spacing: 14
        BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: live.loading; palette.dark: Theme.accent }
        Text {
            text: "Liste yükleniyor…"
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 15
        }
    }
    ListProblemView {
        anchors.fill: parent
        visible: live.problem
        message: live.catalogError
        expired: live.listExpired
        onRetry: live.retryLoad()
    }

    Loader {
        id: arrangement
        anchors.fill: parent
        visible: !live.loading && !live.problem
        focus: true
        sourceComponent: live.arrangement === "wide" ? wide : live.arrangement === "medium" ? medium : narrow
    }

    component SearchRow: RowLayout {
        id: searchRow
        required property LiveViewModel vm
        property alias field: field
        spacing: 6
        SearchField {
            id: field
            objectName: "liveSearch"
            Layout.fillWidth: true
            placeholderText: searchRow.vm.searchHint
            text: searchRow.vm.searchText
            onTextChanged: searchRow.vm.searchText = text
            onActiveFocusChanged: searchRow.vm.searchFocused = activeFocus
            Keys.onEscapePressed: searchRow.vm.cancelSearch()
        }
        VButton {
            visible: searchRow.vm.searching
            kind: "text"
            text: "Vazgeç"
            // Shown while searching, which may be the field having the focus alone: taking the
            // focus would hide it. Esc in the field cancels by keyboard.
            focusPolicy: Qt.NoFocus
            onClicked: searchRow.vm.cancelSearch()
        }
    }

    component HeaderRow: RowLayout {
        id: headerRow
        required property LiveViewModel vm
        spacing: 10
        BrandMark { size: 24 }
        Text {
            Layout.fillWidth: true
            text: headerRow.vm.playlistName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.secondaryText
            font.pixelSize: 15
        }
        IconButton { iconName: "playlist_play"; tip: "Playlistler"; onClicked: Navigator.openPlaylists() }
    }

    component CompactHeader: RowLayout {
        id: compactHeader
        required property LiveViewModel vm
        required property var screen
        spacing: 8
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            text: compactHeader.vm.compactHeaderText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.secondaryText
            font.pixelSize: 14
        }
        VButton { kind: "text"; text: "Temizle"; onClicked: compactHeader.screen.confirmClearRecent() }
    }

    component ListOrResults: Item {
        id: listOrResults
        required property LiveViewModel vm
        required property var screen
        LiveChannelList {
            anchors.fill: parent
            visible: !listOrResults.vm.searching
            vm: listOrResults.vm
            screen: listOrResults.screen
            focus: !listOrResults.vm.searching
        }
        Loader {
            anchors.fill: parent
            active: listOrResults.vm.searching
            sourceComponent: LiveSearchResults { vm: listOrResults.vm; screen: listOrResults.screen }
        }
    }

    Component {
        id: wide
        RowLayout {
            spacing: 0
            Rectangle {
                Layout.preferredWidth: live.categoryColumnWidth
                Layout.maximumWidth: live.categoryColumnWidth
                Layout.fillHeight: true
                color: Theme.navigation
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 20
                        Layout.rightMargin: 8
                        Layout.topMargin: 12
                        Layout.bottomMargin: 6
                        Text {
                            Layout.fillWidth: true
                            text: "Kategoriler"
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.pixelSize: 20
                            font.weight: 800
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        IconButton { iconName: "playlist_play"; tip: "Playlistler"; onClicked: Navigator.openPlaylists() }
                    }
                    CategoryPicker {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        vm: live
                    }
                }
            }
            Rectangle { Layout.preferredWidth: 1; Layout.fillHeight: true; color: Theme.divider }
            ColumnLayout {
                Layout.preferredWidth: live.channelColumnWidth
                Layout.maximumWidth: live.channelColumnWidth
                Layout.fillWidth: false
                Layout.fillHeight: true
                spacing: 0
                SearchRow { vm: live; Layout.fillWidth: true; Layout.margins: 12; Layout.bottomMargin: 6 }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 20
                    Layout.rightMargin: 8
                    Layout.topMargin: 4
                    Layout.bottomMargin: 4
                    visible: !live.searching
                    Text {
                        Layout.fillWidth: true
                        text: live.listHeaderText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.text
                        font.pixelSize: 16
                        font.bold: true
                    }
                    VButton { visible: live.showClearRecent; kind: "text"; text: "Temizle"; onClicked: root.confirmClearRecent() }
                    SortButton { visible: live.showSort; vm: live }
                }
                ListOrResults { vm: live; screen: root; Layout.fillWidth: true; Layout.fillHeight: true; Layout.leftMargin: 6; Layout.rightMargin: 6 }
            }
            Rectangle { Layout.preferredWidth: 1; Layout.fillHeight: true; color: Theme.divider }
            Flickable {
                id: previewArea
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: width
                contentHeight: previewColumn.implicitHeight + 2 * live.previewInset
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ColumnLayout {
                    id: previewColumn
                    x: Math.max(live.previewInset, (previewArea.width - width) / 2)
                    y: live.previewInset
                    width: Math.min(860, previewArea.width - 2 * live.previewInset)
                    spacing: 20
                    PreviewPlayer { Layout.fillWidth: true; vm: live; screen: root; onOpen: root.fullscreenRequested() }
                    GuidePanel { Layout.fillWidth: true; visible: live.currentId.length > 0; channelId: live.currentId }
                }
            }
        }
    }

    Component {
        id: medium
        RowLayout {
            spacing: 0
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0
                HeaderRow { vm: live; Layout.fillWidth: true; Layout.leftMargin: 16; Layout.rightMargin: 8; Layout.topMargin: 8 }
                SearchRow { vm: live; Layout.fillWidth: true; Layout.leftMargin: 12; Layout.rightMargin: 12 }
                LiveCategoryBar { vm: live; screen: root; Layout.fillWidth: true; visible: !live.searching }
                CompactHeader { vm: live; screen: root; Layout.fillWidth: true; visible: !live.searching && live.showCompactHeader }
                ListOrResults { vm: live; screen: root; Layout.fillWidth: true; Layout.fillHeight: true; Layout.leftMargin: 6; Layout.rightMargin: 6 }
            }
            Rectangle { Layout.preferredWidth: 1; Layout.fillHeight: true; color: Theme.divider }
            Flickable {
                id: sideArea
                Layout.preferredWidth: live.sideColumnWidth
                Layout.fillHeight: true
                contentWidth: width
                contentHeight: sideColumn.implicitHeight + 32
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ColumnLayout {
                    id: sideColumn
                    x: 16
                    y: 16
                    width: sideArea.width - 32
                    spacing: 16
                    PreviewPlayer { Layout.fillWidth: true; vm: live; screen: root; onOpen: root.fullscreenRequested() }
                    GuidePanel { Layout.fillWidth: true; visible: live.currentId.length > 0; channelId: live.currentId }
                }
            }
        }
    }

    Component {
        id: narrow
        ColumnLayout {
            spacing: 0
            HeaderRow { vm: live; Layout.fillWidth: true; Layout.leftMargin: 16; Layout.rightMargin: 8; Layout.topMargin: 8 }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                visible: live.currentId.length > 0 && !live.searching
                spacing: 10
                PreviewPlayer { Layout.fillWidth: true; vm: live; screen: root; onOpen: root.fullscreenRequested() }
                GuidePanel { Layout.fillWidth: true; compact: true; channelId: live.currentId }
            }
            SearchRow { vm: live; Layout.fillWidth: true; Layout.margins: 12; Layout.bottomMargin: 4 }
            LiveCategoryBar { vm: live; screen: root; Layout.fillWidth: true; visible: !live.searching }
            CompactHeader { vm: live; screen: root; Layout.fillWidth: true; visible: !live.searching && live.showCompactHeader }
            ListOrResults { vm: live; screen: root; Layout.fillWidth: true; Layout.fillHeight: true; Layout.leftMargin: 6; Layout.rightMargin: 6 }
        }
    }

    // Full screen over the whole window (the shell's rail and bar included).
    PlayerScreen {
        id: player
        vm: live
        parent: root.Window.window ? root.Window.window.contentItem : root
        anchors.fill: parent
        z: 100
        onShownChanged: if (!shown) root.forceActiveFocus()
    }
}
