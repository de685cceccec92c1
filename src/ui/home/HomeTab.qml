// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T

// The landing tab: the playlist's name, three counters, the provider account strip and the
// shelves of favourites; pulled down at the top (or "Playlisti yenile") it reloads everything.
FocusScope {
    id: root
    // The shell's tab switch; every shortcut here goes through it.
    required property HomeShellViewModel switcher
    readonly property bool wide: VMetrics.isExpanded(width)

    HomeViewModel { id: home }
    // A resume card asks for the detail page of its movie or series.
    signal detailRequested(bool isSeries, string id)

    Connections {
        target: home
        function onRefreshed() { ToastHost.showToast("Playlist yenilendi") }
    }

    // Keeps the focused control in view while the keyboard walks the column.
    function reveal(item: Item): void {
        flick.reveal(item)
    }


    component ShelfHeader: RowLayout {
        id: shelfHeader
        property string title
        property string action
        signal triggered()
        property alias actionButton: actionButton
        Layout.fillWidth: true
        Layout.topMargin: Theme.spaceXl
        Layout.leftMargin: Theme.spaceL
        Layout.rightMargin: Theme.spaceS
        Heading {
            Layout.fillWidth: true
            text: shelfHeader.title
            elide: Text.ElideRight
        }
        VButton {
            id: actionButton
            visible: shelfHeader.action.length > 0
            kind: VButton.Text
            text: shelfHeader.action
            onClicked: shelfHeader.triggered()
            onActiveFocusChanged: if (activeFocus) root.reveal(actionButton)
        }
    }

    // A horizontal row of cards under a shelf header.
    component Shelf: ListView {
        id: shelf
        Layout.fillWidth: true
        Layout.topMargin: Theme.spaceS
        orientation: ListView.Horizontal
        leftMargin: Theme.spaceL
        rightMargin: Theme.spaceL
        spacing: Theme.spaceM
        clip: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        onActiveFocusChanged: if (activeFocus) root.reveal(shelf)
    }

    // A row of posters (movies and series).
    component PosterShelf: Shelf {
        id: shelf
        // Where a poster leads: the movies or the series tab.
        signal opened(bool movie)
        readonly property int cardWidth: 124
        readonly property int cardHeight: 230
        Layout.preferredHeight: cardHeight + Theme.spaceS
        delegate: Component {
            PosterCard {
                required property var model
                width: shelf.cardWidth
                height: shelf.cardHeight
                focus: ListView.isCurrentItem
                image: model.image
                title: model.title
                subtitle: model.subtitle
                progress: model.progress
                onClicked: shelf.opened(model.movie)
            }
        }
    }

    // Made when first asked for, like the item menu: the first frame does without both.
    readonly property Item overlay: T.Overlay.overlay
    function confirmClearResume(): void {
        clearDialog.active = true
        const dialog = clearDialog.item as VDialog
        dialog.open()
    }
    Loader {
        id: clearDialog
        active: false
        sourceComponent: Component {
            VDialog {
                parent: root.overlay
                title: "\"Devam et\" temizlensin mi?"
                body: "Yarım kalan filmler ve diziler bu raftan kaldırılır. Tekrar izlediğinde kaldığın yerden devam eder."
                cancelText: "Vazgeç"
                acceptText: "Temizle"
                onAccepted: if (root.visible) home.clearContinueWatching()
            }
        }
    }

    Connections {
        target: home
        function onContinueCleared() { if (root.visible) ToastHost.showToast("\"Devam et\" temizlendi") }
    }

    RevealFlickable {
        id: flick
        content: column
        anchors.fill: parent
        contentHeight: column.implicitHeight + Theme.spaceHuge
        clip: true
        // Pull to refresh: the list may be drawn down past its top, never past its end.
        boundsBehavior: Flickable.DragOverBounds
        boundsMovement: Flickable.StopAtBounds
        ScrollBar.vertical: VScrollBar {}
        readonly property bool pulledFar: verticalOvershoot < -72
        onDraggingChanged: if (!dragging && pulledFar) home.refresh()

        ColumnLayout {
            id: column
            width: flick.width
            spacing: 0

            HomeSummary {
                vm: home
                wide: root.wide
                onTabRequested: tab => root.switcher.go(tab)
                onRevealRequested: item => root.reveal(item)
            }

            AccountStrip {
                vm: home
                onAccountRequested: root.switcher.go(5)
                onRevealRequested: item => root.reveal(item)
            }


            // "Devam et"
            ShelfHeader {
                visible: home.showContinue
                title: "Devam et"
                action: "Temizle"
                onTriggered: root.confirmClearResume()
            }
            // Unfinished movies and episodes with their progress.
            Shelf {
                visible: home.showContinue
                Layout.preferredHeight: 168
                model: ContinueRowModel {
                    id: continueRow
                    onOpenMovie: id => root.detailRequested(false, id)
                    onOpenSeries: id => root.detailRequested(true, id)
                }
                delegate: Component {
                    ResumeCard {
                        required property int index
                        required property var model
                        focus: ListView.isCurrentItem
                        image: model.image
                        title: model.title
                        line: model.line
                        remaining: model.remaining
                        fraction: model.fraction
                        onClicked: continueRow.open(index)
                    }
                }
            }

            // "Favori kanallar"
            ShelfHeader {
                id: favHeader
                visible: home.showFavoriteChannels
                title: "Favori kanallar"
                action: "Tümü"
                onTriggered: { home.showAllFavorites(); root.switcher.go(1) }
            }
            FavoriteChannelRow {
                visible: home.showFavoriteChannels
                vm: home
                menu: itemMenu
                onChannelOpened: root.switcher.go(1)
                onRevealRequested: item => root.reveal(item)
            }

            // "Favori filmler ve diziler": the movies first, then the series.
            ShelfHeader {
                visible: home.showFavoriteVod
                title: "Favori filmler ve diziler"
            }
            PosterShelf {
                visible: home.showFavoriteVod
                model: home.favoriteVod
                onOpened: movie => root.switcher.go(movie ? 2 : 3)
            }

            // "Son eklenen filmler"
            ShelfHeader {
                visible: home.showRecentMovies
                title: "Son eklenen filmler"
                action: "Tümü"
                onTriggered: root.switcher.go(2)
            }
            PosterShelf {
                visible: home.showRecentMovies
                model: home.recentMovies
                onOpened: root.switcher.go(2)
            }

            // The hint while there is nothing personal to show yet.
            Caption {
                visible: home.showHint
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spaceL
                Layout.rightMargin: Theme.spaceL
                Layout.topMargin: Theme.spaceXxxl
                text: "İpucu: kanallara, filmlere ve dizilere sağ tıklayarak favorilere ekleyebilirsin. Yarım bıraktıkların burada \"Devam et\" altında görünür."
                wrapMode: Text.WordWrap
                lineHeight: Theme.lineRelaxed
            }
        }
    }

    ItemMenu { id: itemMenu; anchors.fill: parent }
}
