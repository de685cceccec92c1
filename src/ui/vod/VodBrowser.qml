// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T

// The "Filmler" or "Diziler" tab: a header, then what the view model decides (a message, the
// first load, the problem view, or search, category bar and poster grid).
FocusScope {
    id: root
    property alias kind: vm.kind
    property alias model: vm
    signal openMovie(string id)
    signal openSeries(string id)

    VodBrowserModel {
        id: vm
        gridWidth: Math.max(0, root.width - 2 * VMetrics.pageMargin)
        Component.onCompleted: VodFeed.attach(vm)
        onOpenMovie: (id) => { root.openMovie(id); root.showDetail(false, id) }
        onOpenSeries: (id) => { root.openSeries(id); root.showDetail(true, id) }
    }

    // The detail page of a poster, over the tab; closing it gives the focus back to the grid it
    // was opened from (the results or the category's grid), on the same card.
    property Item detailItem: null
    property Item detailOpener: null
    function showDetail(isSeries, id) {
        detailOpener = results.activeFocus ? results : grid
        detailLoader.setSource("VodDetail.qml", { series: isSeries, itemId: id, focus: true })
        detailLoader.forceActiveFocus()
    }
    Loader {
        id: detailLoader
        z: 20
        anchors.fill: parent
        focus: status === Loader.Ready
        Connections {
            target: detailLoader.item
            ignoreUnknownSignals: true
            function onCloseRequested() {
                detailLoader.source = ""
                const back = root.detailOpener && root.detailOpener.visible ? root.detailOpener : grid
                back.forceActiveFocus()
            }
            function onPlayRequested() { playerLoader.active = true }
        }
    }

    // The player covers the whole window; when it closes the detail page has the focus again.
    Loader {
        id: playerLoader
        parent: T.Overlay.overlay
        anchors.fill: parent
        active: false
        focus: active
        sourceComponent: VodPlayer {
            focus: true
            onClosed: {
                playerLoader.active = false
                if (detailLoader.item) detailLoader.item.forceActiveFocus()
            }
        }
        onLoaded: playerLoader.forceActiveFocus()
    }

    // Under an open detail page the tab is hidden: nothing of it takes the focus or is reported.
    readonly property bool covered: detailLoader.status === Loader.Ready

    RowLayout {
        id: header
        visible: !root.covered
        x: Theme.spaceL // the same left edge as the search field and the grid below
        y: Theme.spaceL
        width: parent.width - 2 * Theme.spaceL
        height: 56
        spacing: Theme.spaceM
        Heading {
            text: vm.title
            font.pixelSize: Theme.textHeadline
        }
        LoadingIndicator {
            visible: vm.reloading
            running: visible
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
        }
        Item { Layout.fillWidth: true }
    }

    Item {
        id: bodyArea
        visible: !root.covered
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        EmptyState {
            anchors.fill: parent
            visible: vm.body === BrowserBody.Message
            iconName: vm.bodyIcon
            text: vm.bodyText
        }
        // A screen reader says what the spinner waits for (the control itself claims a role
        // AT-SPI does not know, whatever is set on it).
        Item {
            anchors.centerIn: parent
            width: spinner.implicitWidth
            height: spinner.implicitHeight
            visible: vm.body === BrowserBody.Loading
            Accessible.role: Accessible.ProgressBar
            Accessible.name: "Yükleniyor"
            LoadingIndicator {
                id: spinner
                anchors.fill: parent
                running: parent.visible
                palette.dark: Theme.accent
                Accessible.ignored: true
            }
        }
        ListProblemView {
            anchors.fill: parent
            visible: vm.body === BrowserBody.Problem
            message: vm.bodyText
            expired: vm.listExpired
            onRetry: vm.retry()
        }

        FocusScope {
            id: browse
            anchors.fill: parent
            visible: vm.body === BrowserBody.Browse
            focus: visible

            // Search field, then the sort button or "Vazgeç".
            RowLayout {
                id: topRow
                x: Theme.spaceL
                width: parent.width - 2 * Theme.spaceL
                height: 48
                spacing: Theme.spaceS
                TextField {
                    id: search
                    Layout.fillWidth: true
                    Layout.preferredHeight: Theme.control
                    text: vm.searchText
                    placeholderText: vm.searchHint
                    placeholderTextColor: Theme.hintText
                    color: Theme.text
                    selectionColor: Theme.focusOverlay
                    selectedTextColor: Theme.text
                    font.pixelSize: Theme.textBody
                    leftPadding: Theme.fieldIconRoom
                    rightPadding: text.length > 0 ? Theme.fieldIconRoom : 14
                    inputMethodHints: Qt.ImhNoPredictiveText
                    Accessible.name: vm.searchHint
                    onTextEdited: vm.searchText = text
                    onActiveFocusChanged: vm.searchFocused = activeFocus
                    Keys.onEscapePressed: (event) => {
                        if (vm.searching) { vm.cancelSearch(); grid.forceActiveFocus(); event.accepted = true }
                        else event.accepted = false
                    }
                    Keys.onDownPressed: vm.searching && vm.count > 0 ? results.forceActiveFocus() : grid.forceActiveFocus()
                    background: Rectangle {
                        radius: Theme.radiusL
                        color: Theme.panel
                        border.width: search.activeFocus ? 2 : 1
                        border.color: search.activeFocus ? Theme.accent : Theme.border
                    }
                    Icon {
                        name: "search"
                        size: Theme.iconL
                        x: Theme.spaceM
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    IconButton {
                        visible: search.text.length > 0
                        iconName: "close"
                        tip: "Temizle"
                        width: 36
                        height: 36
                        focusPolicy: Qt.NoFocus
                        anchors.right: parent.right
                        anchors.rightMargin: Theme.spaceXxs
                        anchors.verticalCenter: parent.verticalCenter
                        onClicked: { vm.searchText = ""; search.forceActiveFocus() }
                    }
                }
                IconButton {
                    visible: !vm.searching
                    iconName: "sort"
                    tip: vm.sortTip
                    iconColor: vm.sorted ? Theme.accent : Theme.secondaryText
                    onClicked: sortDialog.open()
                }
                VButton {
                    visible: vm.searching
                    kind: VButton.Text
                    text: "Vazgeç"
                    // Shown while searching, which may be the field having the focus alone: taking the
                    // focus would hide it. Esc in the field cancels by keyboard.
                    focusPolicy: Qt.NoFocus
                    onClicked: { vm.cancelSearch(); grid.forceActiveFocus() }
                }
            }

            // Category bar: the picker pill, then the shortcut chips.
            ListView {
                id: bar
                visible: !vm.searching
                anchors.top: topRow.bottom
                anchors.topMargin: Theme.spaceXs
                x: Theme.spaceL
                width: parent.width - 2 * Theme.spaceL
                height: visible ? 52 : 0
                orientation: ListView.Horizontal
                spacing: Theme.spaceS
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: true
                header: Item {
                    width: pill.width + 8
                    height: Theme.controlTall
                    AbstractButton {
                        id: pill
                        objectName: "categoryPill"
                        anchors.verticalCenter: parent.verticalCenter
                        height: 36
                        leftPadding: Theme.spaceMl
                        rightPadding: Theme.spaceSm
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.ComboBox
                        Accessible.name: vm.selectionLabel + "  " + vm.count
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        Keys.onRightPressed: bar.currentIndex = 0, bar.forceActiveFocus()
                        Keys.onDownPressed: grid.forceActiveFocus()
                        Keys.onUpPressed: search.forceActiveFocus()
                        onClicked: sheet.openFor(vm)
                        background: Rectangle {
                            radius: 18
                            color: Theme.text
                            border.width: pill.visualFocus ? Theme.ringWidth : 0
                            border.color: Theme.accent
                        }
                        contentItem: RowLayout {
                                spacing: Theme.spaceXs
                                Icon { name: "grid_view"; size: Theme.iconS; color: Theme.accentInk }
                                Caption {
                                    text: vm.selectionLabel
                                    elide: Text.ElideRight
                                    Layout.maximumWidth: 170
                                    font.weight: Font.Bold
                                    color: Theme.accentInk
                                }
                                Caption {
                                    text: vm.count
                                    color: Theme.mutedText
                                }
                                Icon { name: "arrow_drop_down"; size: Theme.iconM; color: Theme.accentInk }
                        }
                    }
                }
                model: vm.shortcutChips
                delegate: Chip {
                    required property var modelData
                    required property int index
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    text: modelData.label
                    leftPadding: 34
                    rightPadding: Theme.spaceMl
                    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
                    onClicked: vm.select(modelData.id)
                    Keys.onDownPressed: grid.forceActiveFocus()
                    Keys.onUpPressed: search.forceActiveFocus()
                    Icon {
                        name: parent.modelData.icon
                        size: Theme.iconS
                        x: Theme.spaceM
                        anchors.verticalCenter: parent.verticalCenter
                        color: parent.modelData.accent ? Theme.accent : Theme.secondaryText
                    }
                }
            }

            // Search: the prompt or no-result message, else the category chips above the results.
            EmptyState {
                anchors.top: topRow.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                visible: vm.searching && vm.resultsText.length > 0
                iconName: vm.resultsIcon
                text: vm.resultsText
            }
            Flow {
                id: chips
                visible: vm.searching && vm.categoryChips.length > 0
                anchors.top: topRow.bottom
                anchors.topMargin: visible ? Theme.spaceSm : 0
                x: Theme.spaceL
                width: parent.width - 2 * Theme.spaceL
                height: visible ? implicitHeight : 0
                spacing: Theme.spaceS
                Repeater {
                    model: vm.searching ? vm.categoryChips : []
                    delegate: Chip {
                        required property var modelData
                        text: modelData.text
                        onClicked: { vm.pickCategoryChip(modelData.id); grid.forceActiveFocus() }
                    }
                }
            }

            PosterGrid {
                id: results
                objectName: "vodResults"
                visible: vm.searching && vm.count > 0
                active: visible
                anchors.top: chips.bottom
                anchors.topMargin: Theme.spaceS
                anchors.bottom: parent.bottom
                width: parent.width
                browser: vm
                onMenu: (row, at) => menu.showFor(row, at)
                Keys.onUpPressed: (event) => {
                    if (currentIndex < vm.columns) search.forceActiveFocus()
                    else event.accepted = false
                }
            }
            PosterGrid {
                id: grid
                objectName: "vodGrid"
                visible: !vm.searching
                anchors.top: bar.bottom
                anchors.topMargin: Theme.spaceHair
                anchors.bottom: parent.bottom
                width: parent.width
                browser: vm
                focus: true
                remembersOffset: true
                onMenu: (row, at) => menu.showFor(row, at)
                Keys.onUpPressed: (event) => {
                    if (currentIndex < vm.columns) bar.headerItem.children[0].forceActiveFocus()
                    else event.accepted = false
                }
            }
            EmptyState {
                anchors.fill: grid
                visible: !vm.searching && vm.count === 0
                iconName: vm.emptyIcon
                text: vm.emptyText
            }
        }
    }

    LibrarySheet {
        id: sheet
        onChosen: (id) => vm.select(id)
    }

    VDialog {
        id: sortDialog
        objectName: "sortDialog"
        focusContent: true
        title: "Sıralama"
        cancelText: "Kapat"
        ColumnLayout {
            spacing: Theme.spaceHair
            Repeater {
                model: vm.sortOptions
                delegate: ItemDelegate {
                    id: option
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 280
                    text: modelData.label
                    focus: modelData.key === vm.sortMode
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.RadioButton
                    Accessible.checkable: true
                    Accessible.checked: modelData.key === vm.sortMode
                    Accessible.name: modelData.label
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: { vm.chooseSort(modelData.key); sortDialog.close() }
                    contentItem: RowLayout {
                        BodyText {
                            Layout.fillWidth: true
                            text: option.modelData.label
                            color: Theme.text
                        }
                        Icon {
                            visible: option.modelData.key === vm.sortMode
                            name: "check"
                            size: Theme.iconM
                            color: Theme.accent
                        }
                    }
                    background: Rectangle {
                        radius: Theme.radiusMl
                        color: option.visualFocus ? Theme.raised : option.hovered ? Theme.hoverOverlay : "transparent"
                        border.width: option.visualFocus ? 2 : 0
                        border.color: Theme.accent
                    }
                }
            }
        }
    }

    ItemMenu {
        id: menu
        objectName: "posterMenu"
        property int row: -1
        function showFor(r, at) {
            row = r
            const acts = vm.menuActions(r).map(a => ({
                icon: a.icon, label: a.label, destructive: a.destructive,
                run: () => { const t = vm.runAction(menu.row, a.id); if (t.length > 0) ToastHost.showToast(t) }
            }))
            show(acts, at.x < 0 ? null : at, vm.titleAt(r), "")
        }
    }
}
