// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T

// The landing tab: the playlist's name, three counters, the provider account strip and the
// shelves of favourites; pulled down at the top (or "Listeyi yenile") it reloads everything.
FocusScope {
    id: root
    // The shell's tab switch; every shortcut here goes through it.
    required property HomeShellViewModel switcher
    readonly property bool wide: VBreakpoints.isExpanded(width)

    HomeViewModel { id: home }
    // A resume card asks for the detail page of its movie or series.
    signal detailRequested(bool isSeries, string id)

    Connections {
        target: home
        function onRefreshed() { ToastHost.showToast("Liste yenilendi") }
    }

    // Text set into rich text as it reads.
    function plain(s) {
        return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    function reveal(item) {
        const p = item.mapToItem(column, 0, 0)
        if (p.y < flick.contentY) flick.contentY = Math.max(0, p.y - 16)
        else if (p.y + item.height > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, p.y + item.height - flick.height + 16)
    }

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
        onClicked: root.switcher.go(target)
        onActiveFocusChanged: if (activeFocus) root.reveal(card)
        property string caption
        background: Rectangle {
            radius: 16
            color: card.hovered ? Theme.raised : Theme.panel
            border.width: 1
            border.color: Theme.border
            FocusRing { shown: card.visualFocus; ringRadius: 16 }
        }
        contentItem: ColumnLayout {
            spacing: 4
            Icon {
                Layout.leftMargin: 14
                name: card.iconName
                size: 26
                color: card.accent
            }
            Text {
                Layout.leftMargin: 14
                text: card.value
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 20
                font.weight: 800
            }
            Text {
                Layout.leftMargin: 14
                text: card.caption
                Layout.fillWidth: true
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.secondaryText
                font.pixelSize: 13
            }
        }
    }

    // A channel's logo at size 60, or its initials when it has none or it cannot be loaded.
    component ChannelBadge: Rectangle {
        id: badge
        property string source
        property string initials
        property bool focused
        width: 60
        height: 60
        radius: 14
        color: Theme.raised
        border.width: focused ? Theme.ringWidth : 1
        border.color: focused ? Theme.accent : Theme.border
        Image {
            id: logo
            anchors.fill: parent
            anchors.margins: 8
            source: badge.source
            sourceSize.width: 88
            sourceSize.height: 88
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            visible: status === Image.Ready
        }
        Text {
            anchors.centerIn: parent
            visible: logo.status !== Image.Ready
            text: badge.initials
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 18
            font.weight: 800
        }
    }

    component ShelfHeader: RowLayout {
        id: shelfHeader
        property string title
        property string action
        signal triggered()
        property alias actionButton: actionButton
        Layout.fillWidth: true
        Layout.topMargin: 22
        Layout.leftMargin: 16
        Layout.rightMargin: 8
        Text {
            Layout.fillWidth: true
            text: shelfHeader.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.text
            font.pixelSize: 17
            font.weight: 800
            Accessible.role: Accessible.Heading
            Accessible.name: text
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

    // A row of posters (movies and series, or unfinished items with their progress).
    component PosterShelf: ListView {
        id: shelf
        // Where a poster leads: the movies or the series tab.
        signal opened(bool movie)
        Layout.fillWidth: true
        Layout.preferredHeight: 238
        Layout.topMargin: 8
        orientation: ListView.Horizontal
        leftMargin: 16
        rightMargin: 16
        spacing: 12
        clip: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        onActiveFocusChanged: if (activeFocus) root.reveal(shelf)
        delegate: PosterCard {
            required property var model
            width: 124
            height: 230
            focus: ListView.isCurrentItem
            image: model.image
            title: model.title
            subtitle: model.subtitle
            progress: model.progress
            onClicked: shelf.opened(model.movie)
        }
    }

    // Made when first asked for, like the item menu: the first frame does without both.
    readonly property Item overlay: T.Overlay.overlay
    function confirmClearResume() {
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

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        // Pull to refresh: the list may be drawn down past its top, never past its end.
        boundsBehavior: Flickable.DragOverBounds
        boundsMovement: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        readonly property bool pulledFar: verticalOvershoot < -72
        onDraggingChanged: if (!dragging && pulledFar) home.refresh()

        ColumnLayout {
            id: column
            width: flick.width
            spacing: 0

            // Header row
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 12
                Layout.topMargin: 16
                Layout.preferredHeight: 56
                spacing: 12
                BrandMark { visible: !root.wide; size: 26 }
                Text {
                    Layout.fillWidth: true
                    text: Session.activeName.length > 0 ? Session.activeName : (root.wide ? "Ana sayfa" : "")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: root.wide ? Theme.text : Theme.secondaryText
                    font.pixelSize: root.wide ? 24 : 15
                    font.weight: root.wide ? 800 : 500
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                BusyIndicator {
                    visible: home.refreshing
                    running: home.refreshing
                    implicitWidth: 28
                    implicitHeight: 28
                    palette.dark: Theme.accent
                    Accessible.ignored: true
                }
                IconButton {
                    id: refreshButton
                    iconName: "refresh"
                    tip: "Listeyi yenile"
                    enabled: !home.refreshing
                    onClicked: home.refresh()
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
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 8
                spacing: 10
                StatCard {
                    id: liveCard
                    focus: true
                    iconName: "live_tv"
                    accent: "#F87171"
                    caption: "Canlı TV"
                    value: home.liveValue
                    target: 1
                    KeyNavigation.right: moviesCard
                    KeyNavigation.up: refreshButton
                }
                StatCard {
                    id: moviesCard
                    iconName: "movie"
                    accent: "#7DD3FC"
                    caption: "Filmler"
                    value: home.movieValue
                    target: 2
                    KeyNavigation.right: seriesCard
                    KeyNavigation.up: refreshButton
                }
                StatCard {
                    id: seriesCard
                    iconName: "video_library"
                    accent: "#C4B5FD"
                    caption: "Diziler"
                    value: home.seriesValue
                    target: 3
                    KeyNavigation.up: playlistsButton
                }
            }

            // The provider account strip, or a small gap when there is nothing to say.
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: home.stripShown ? 60 : 4
                AbstractButton {
                    id: strip
                    visible: home.stripShown
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    anchors.topMargin: 12
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: home.stripText
                    Accessible.onPressAction: strip.clicked()
                    Keys.onReturnPressed: strip.clicked()
                    Keys.onEnterPressed: strip.clicked()
                    onActiveFocusChanged: if (activeFocus) root.reveal(strip)
                    onClicked: home.stripOpensPlaylists ? Navigator.openPlaylists() : root.switcher.go(4)
                    background: Rectangle {
                        radius: 14
                        color: home.stripExpired ? Qt.rgba(0.973, 0.443, 0.443, 0.12)
                                                 : strip.hovered ? Theme.hoverOverlay : "transparent"
                        border.width: home.stripExpired ? 0 : 1
                        border.color: Theme.border
                        FocusRing { shown: strip.visualFocus; ringRadius: 14 }
                    }
                    contentItem: RowLayout {
                        spacing: 10
                        Item {
                            Layout.leftMargin: 14
                            implicitWidth: 18
                            implicitHeight: 18
                            Icon {
                                anchors.centerIn: parent
                                visible: home.stripExpired
                                name: "event_busy"
                                size: 18
                                color: Theme.error
                            }
                            Rectangle {
                                anchors.centerIn: parent
                                visible: !home.stripExpired
                                width: 9
                                height: 9
                                radius: 4.5
                                color: home.stripWarning ? Theme.error : Theme.success
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            textFormat: Text.StyledText
                            elide: Text.ElideRight
                            font.pixelSize: 14
                            color: Theme.secondaryText
                            // Provider dates and fixed wording only; escaped all the same.
                            text: home.stripExpired
                                  ? "<b><font color='" + Theme.error + "'>" + root.plain(home.stripLead) + "</font></b>"
                                  : root.plain(home.stripLead) + "<b><font color='" + Theme.text + "'>"
                                    + root.plain(home.stripDate) + "</font></b>"
                                    + (home.stripSuffix.length > 0
                                       ? "<font color='" + Theme.error + "'>" + root.plain(home.stripSuffix).replace(/ /g, "&nbsp;") + "</font>" : "")
                            Accessible.ignored: true
                        }
                        Icon {
                            Layout.rightMargin: 10
                            name: "chevron_right"
                            size: 22
                        }
                    }
                }
            }

            // "Devam et"
            ShelfHeader {
                visible: home.showContinue
                title: "Devam et"
                action: "Temizle"
                onTriggered: root.confirmClearResume()
            }
            ListView {
                id: resumeRow
                visible: home.showContinue
                Layout.fillWidth: true
                Layout.preferredHeight: 168
                Layout.topMargin: 8
                orientation: ListView.Horizontal
                leftMargin: 16
                rightMargin: 16
                spacing: 12
                clip: true
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                onActiveFocusChanged: if (activeFocus) root.reveal(resumeRow)
                model: ContinueRowModel {
                    id: continueRow
                    onOpenMovie: id => root.detailRequested(false, id)
                    onOpenSeries: id => root.detailRequested(true, id)
                }
                delegate: ResumeCard {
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

            // "Favori kanallar"
            ShelfHeader {
                id: favHeader
                visible: home.showFavoriteChannels
                title: "Favori kanallar"
                action: "Tümü"
                onTriggered: { home.showAllFavorites(); root.switcher.go(1) }
            }
            ListView {
                id: favorites
                visible: home.showFavoriteChannels
                Layout.fillWidth: true
                Layout.preferredHeight: 104
                Layout.topMargin: 8
                orientation: ListView.Horizontal
                leftMargin: 16
                rightMargin: 16
                spacing: 14
                clip: true
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                model: home.favoriteChannels
                onActiveFocusChanged: if (activeFocus) root.reveal(favorites)
                delegate: AbstractButton {
                    id: tile
                    required property int index
                    required property var model
                    width: 72
                    height: 100
                    focus: ListView.isCurrentItem
                    focusPolicy: Qt.StrongFocus
                    text: model.displayName
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: open()
                    Keys.onReturnPressed: open()
                    Keys.onEnterPressed: open()
                    Keys.onMenuPressed: menuFor(null)
                    onClicked: open()
                    onPressAndHold: menuFor(null)
                    function open() {
                        home.openFavorite(model.id)
                        root.switcher.go(1)
                    }
                    function menuFor(at) {
                        const id = model.id
                        itemMenu.show([{ icon: "star_outline", label: "Favorilerden çıkar", destructive: true,
                                         run: () => { if (home.removeFavorite(id)) ToastHost.showToast("Favorilerden çıkarıldı") } }],
                                      at, model.displayName, "")
                    }
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: (point) => tile.menuFor(tile.mapToItem(null, point.position.x, point.position.y))
                    }
                    background: Item {}
                    contentItem: Column {
                        spacing: 6
                        ChannelBadge {
                            anchors.horizontalCenter: parent.horizontalCenter
                            source: tile.model.logo
                            initials: tile.model.initials
                            focused: tile.activeFocus
                        }
                        Text {
                            width: 72
                            horizontalAlignment: Text.AlignHCenter
                            text: tile.model.displayName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.text
                            font.pixelSize: 12
                        }
                    }
                }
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
            Text {
                visible: home.showHint
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 28
                text: "İpucu: kanallara, filmlere ve dizilere sağ tıklayarak favorilere ekleyebilirsin. Yarım bıraktıkların burada \"Devam et\" altında görünür."
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Theme.secondaryText
                font.pixelSize: 14
                lineHeight: 1.5
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    ItemMenu { id: itemMenu; anchors.fill: parent }
}
