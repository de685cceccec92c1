// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The "Hesap" tab: the provider account with the connection test, the refresh, the personal
// preferences (hidden categories, adult content behind the PIN) and the playback languages.
FocusScope {
    id: root

    AccountViewModel { id: account }

    Connections {
        target: account
        function onRefreshed() { ToastHost.show("Playlist yenilendi", 2000) }
    }

    // Keeps the focused row in view while the keyboard walks the column.
    function reveal(item: Item): void {
        flick.reveal(item)
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spaceL
        implicitHeight: 1
        color: Theme.divider
    }

    component RowBackground: Rectangle {
        property var owner
        radius: Theme.radiusLx
        color: owner.hovered ? Theme.hoverOverlay : "transparent"
        FocusRing { shown: parent.owner.visualFocus; ringRadius: Theme.radiusLx }
    }

    // A tappable row with a chevron or a value at its end.
    component ActionRow: AbstractButton {
        id: row
        property string iconName
        property color iconColor: Theme.secondaryText
        property string subtitle
        property string value
        property bool chevron: true
        property bool busy: false
        Layout.fillWidth: true
        implicitHeight: Math.max(Theme.rowMinHeight, implicitContentHeight + Theme.spaceXl)
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: text
        // The value shown at the row's end is read too.
        Accessible.description: value.length === 0 ? subtitle : subtitle.length === 0 ? value : value + ", " + subtitle
        Accessible.onPressAction: if (enabled) row.clicked()
        Keys.onReturnPressed: if (enabled) row.clicked()
        Keys.onEnterPressed: if (enabled) row.clicked()
        onActiveFocusChanged: if (activeFocus) root.reveal(row)
        background: RowBackground { owner: row }
        contentItem: AccountRowBody { owner: row }
    }

    // A row with a switch at its end; the switch shows `on` and asks through `requested`.
    component SwitchRow: VSwitch {
        id: switchRow
        property string iconName
        property color iconColor: Theme.secondaryText
        property string subtitle
        readonly property string value: ""
        readonly property bool chevron: false
        readonly property bool busy: false
        Layout.fillWidth: true
        implicitHeight: Math.max(Theme.rowMinHeight, implicitContentHeight + Theme.spaceXl)
        atEnd: true
        leftPadding: 0
        rightPadding: Theme.spaceL
        Accessible.description: subtitle
        onActiveFocusChanged: if (activeFocus) root.reveal(switchRow)
        background: RowBackground { owner: switchRow }
        contentItem: AccountRowBody { owner: switchRow; endSpace: 52 }
    }

    RevealFlickable {
        id: flick
        content: column
        anchors.fill: parent
        contentHeight: column.implicitHeight + 56
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: VScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(Theme.columnMaxWidth, flick.width - 2 * Theme.spaceXxl)
            x: (flick.width - width) / 2
            y: Theme.spaceXxl
            spacing: 0

            Heading {
                Layout.bottomMargin: Theme.spaceXl
                text: "Hesap"
                font.pixelSize: Theme.textHeadline
            }

            AccountSection {
                title: "Playlist aboneliği"
                Repeater {
                    model: account.rows
                    delegate: AccountInfoRow {
                        required property var modelData
                        label: modelData.label
                        value: modelData.value
                        tone: modelData.tone
                    }
                }
                Divider { visible: account.hasPlaylist }
                ConnectionTestTile {
                    id: testTile
                    visible: account.hasPlaylist
                    Layout.fillWidth: true
                    focus: true
                    onActiveFocusChanged: if (activeFocus) root.reveal(testTile)
                }
            }

            AccountSection {
                title: "Playlist"
                AccountInfoRow { label: "Aktif playlist"; value: account.activeName }
                Divider {}
                ActionRow {
                    text: "Playlisti yenile"
                    subtitle: "Kanalları, filmleri ve dizileri panelden yeniden çeker"
                    iconName: "refresh"
                    chevron: false
                    busy: account.refreshing
                    enabled: !account.refreshing
                    onClicked: account.refresh()
                }
                Divider {}
                ActionRow {
                    text: "Playlistleri yönet"
                    iconName: "playlist_play"
                    onClicked: Navigator.openPlaylists()
                }
            }

            AccountSection {
                title: "Tercihler"
                ActionRow {
                    text: "Kategorileri yönet"
                    subtitle: account.categoriesSubtitle
                    iconName: "category"
                    onClicked: Navigator.openCategoryManager()
                }
                Divider {}
                SwitchRow {
                    text: "Yetişkin içerikleri göster"
                    subtitle: account.adultSubtitle
                    iconName: "explicit"
                    on: account.showAdult
                    // Off at once; on at once without a PIN, else after the PIN.
                    onRequested: value => lock.setAdultWithPin(value)
                }
                Divider {}
                ParentalPinTile {
                    id: pinTile
                    Layout.fillWidth: true
                    onActiveFocusChanged: if (activeFocus) root.reveal(pinTile)
                }
            }

            AccountSection {
                title: "Oynatma"
                description: "Seçilen dil yayında yoksa yayının varsayılan dili kullanılır."
                ActionRow {
                    text: "Tercih edilen ses dili"
                    iconName: "record_voice_over"
                    value: account.audioLabel
                    onClicked: choice.choose(text, account.audioOptions, account.audioLang, TrackKind.Audio)
                }
                Divider {}
                ActionRow {
                    text: "Altyazı"
                    iconName: "subtitles"
                    value: account.subtitleLabel
                    onClicked: choice.choose(text, account.subtitleOptions, account.subtitleLang, TrackKind.Subtitle)
                }
                Divider { visible: account.fastZapShown }
                SwitchRow {
                    objectName: "fastZapSwitch"
                    visible: account.fastZapShown
                    text: "Hızlı kanal değiştirme"
                    subtitle: account.fastZapSubtitle
                    iconName: "bolt"
                    on: account.fastZap
                    onRequested: value => account.setFastZap(value)
                }
            }

            Caption {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spaceXxs
                text: "Velmor bir oynatıcıdır; içerik sağlamaz ve satmaz. Eklediğiniz listelerin içeriğinden liste sağlayıcınız sorumludur."
                wrapMode: Text.WordWrap
                font.pixelSize: Theme.textCaption
                lineHeight: Theme.lineNormal
            }
        }
    }

    LanguageChoiceDialog {
        id: choice
        vm: account
    }

    ParentalLock { id: lock }
    PinDialog { lock: lock }
}
