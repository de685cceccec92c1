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
    readonly property alias numberTuner: tuner
    signal fullscreenRequested()
    // The preview box of the arrangement on screen; the video item is put where it shows.
    property Item previewHost: null
    readonly property Item videoHost: player.shown ? player.videoHost : previewHost
    onVideoHostChanged: placeVideo()
    // With no box on screen (between two arrangements) the video waits in the screen itself:
    // out of the window its renderer, and libmpv's video output with it, would be freed.
    function placeVideo() {
        const video = live.video
        if (!video) return
        video.visible = videoHost !== null
        video.anchors.fill = undefined
        video.parent = videoHost ? videoHost : root
        if (videoHost) video.anchors.fill = videoHost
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

    // One tuner for this screen and the full-screen player: a number typed in one carries on in
    // the other, and "previous" is the same channel in both.
    NumberTuner {
        id: tuner
        onTuned: player.controller.reveal()
    }
    Component.onCompleted: tuner.watchKeys(root)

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
        spacing: Theme.spaceMl
        LoadingIndicator { Layout.alignment: Qt.AlignHCenter; running: live.loading; palette.dark: Theme.accent }
        BodyText {
            text: "Liste yükleniyor…"
        }
    }
    ListProblemView {
        anchors.fill: parent
        visible: live.problem
        message: live.catalogError
        expired: live.listExpired
        onRetry: live.retryLoad()
    }

    // The Loader takes the old arrangement out of the window before the new one exists: the
    // video leaves its box first.
    readonly property Component arrangementComponent:
        live.arrangement === Arrangement.Wide ? wide : live.arrangement === Arrangement.Medium ? medium : narrow
    onArrangementComponentChanged: {
        previewHost = null
        arrangement.sourceComponent = arrangementComponent
    }
    Loader {
        id: arrangement
        anchors.fill: parent
        visible: !live.loading && !live.problem
        focus: true
        Component.onCompleted: sourceComponent = root.arrangementComponent
    }

    component SearchRow: RowLayout {
        id: searchRow
        required property LiveViewModel vm
        property alias field: field
        spacing: Theme.spaceXs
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
            kind: VButton.Text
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
        spacing: Theme.spaceSm
        BrandMark { size: Theme.iconXl }
        BodyText {
            Layout.fillWidth: true
            text: headerRow.vm.playlistName
            elide: Text.ElideRight
        }
        IconButton { iconName: "playlist_play"; tip: "Playlistler"; onClicked: Navigator.openPlaylists() }
    }

    component CompactHeader: RowLayout {
        id: compactHeader
        required property LiveViewModel vm
        required property var screen
        spacing: Theme.spaceS
        Caption {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spaceXl
            text: compactHeader.vm.compactHeaderText
            elide: Text.ElideRight
        }
        VButton { kind: VButton.Text; text: "Temizle"; onClicked: compactHeader.screen.confirmClearRecent() }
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
                        Layout.leftMargin: Theme.spaceXl
                        Layout.rightMargin: Theme.spaceS
                        Layout.topMargin: Theme.spaceM
                        Layout.bottomMargin: Theme.spaceXs
                        Heading {
                            Layout.fillWidth: true
                            text: "Kategoriler"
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
                SearchRow { vm: live; Layout.fillWidth: true; Layout.margins: Theme.spaceM; Layout.bottomMargin: Theme.spaceXs }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.spaceXl
                    Layout.rightMargin: Theme.spaceS
                    Layout.topMargin: Theme.spaceXxs
                    Layout.bottomMargin: Theme.spaceXxs
                    visible: !live.searching
                    ValueText {
                        Layout.fillWidth: true
                        text: live.listHeaderText
                        elide: Text.ElideRight
                        font.weight: Font.Bold
                    }
                    VButton { visible: live.showClearRecent; kind: VButton.Text; text: "Temizle"; onClicked: root.confirmClearRecent() }
                    SortButton { visible: live.showSort; vm: live }
                }
                ListOrResults { vm: live; screen: root; Layout.fillWidth: true; Layout.fillHeight: true; Layout.leftMargin: Theme.spaceXs; Layout.rightMargin: Theme.spaceXs }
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
                    spacing: Theme.spaceXl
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
                HeaderRow { vm: live; Layout.fillWidth: true; Layout.leftMargin: Theme.spaceL; Layout.rightMargin: Theme.spaceS; Layout.topMargin: Theme.spaceS }
                SearchRow { vm: live; Layout.fillWidth: true; Layout.leftMargin: Theme.spaceM; Layout.rightMargin: Theme.spaceM }
                LiveCategoryBar { vm: live; screen: root; Layout.fillWidth: true; visible: !live.searching }
                CompactHeader { vm: live; screen: root; Layout.fillWidth: true; visible: !live.searching && live.showCompactHeader }
                ListOrResults { vm: live; screen: root; Layout.fillWidth: true; Layout.fillHeight: true; Layout.leftMargin: Theme.spaceXs; Layout.rightMargin: Theme.spaceXs }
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
                    x: Theme.spaceL
                    y: Theme.spaceL
                    width: sideArea.width - 2 * Theme.spaceL
                    spacing: Theme.spaceL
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
            HeaderRow { vm: live; Layout.fillWidth: true; Layout.leftMargin: Theme.spaceL; Layout.rightMargin: Theme.spaceS; Layout.topMargin: Theme.spaceS }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spaceM
                Layout.rightMargin: Theme.spaceM
                visible: live.currentId.length > 0 && !live.searching
                spacing: Theme.spaceSm
                PreviewPlayer { Layout.fillWidth: true; vm: live; screen: root; onOpen: root.fullscreenRequested() }
                GuidePanel { Layout.fillWidth: true; compact: true; channelId: live.currentId }
            }
            SearchRow { vm: live; Layout.fillWidth: true; Layout.margins: Theme.spaceM; Layout.bottomMargin: Theme.spaceXxs }
            LiveCategoryBar { vm: live; screen: root; Layout.fillWidth: true; visible: !live.searching }
            CompactHeader { vm: live; screen: root; Layout.fillWidth: true; visible: !live.searching && live.showCompactHeader }
            ListOrResults { vm: live; screen: root; Layout.fillWidth: true; Layout.fillHeight: true; Layout.leftMargin: Theme.spaceXs; Layout.rightMargin: Theme.spaceXs }
        }
    }

    NumberBadge {
        tuner: tuner
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Theme.spaceXxl
        z: 50
    }

    // Full screen over the whole window (the shell's rail and bar included).
    PlayerScreen {
        id: player
        vm: live
        tuner: tuner
        parent: root.Window.window ? root.Window.window.contentItem : root
        anchors.fill: parent
        z: 100
        onShownChanged: if (!shown) root.forceActiveFocus()
    }
}
