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
        function onRefreshed() { ToastHost.show("Liste yenilendi", 2000) }
    }

    // Keeps the focused row in view while the keyboard walks the column.
    function reveal(item) {
        const p = item.mapToItem(column, 0, 0)
        if (p.y < flick.contentY) flick.contentY = Math.max(0, p.y - 16)
        else if (p.y + item.height > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, p.y + item.height - flick.height + 16)
    }

    component Section: ColumnLayout {
        id: section
        property string title
        property string description
        default property alias rows: box.data
        Layout.fillWidth: true
        Layout.bottomMargin: 16
        spacing: 8
        Text {
            // toUpperCase is locale-independent: "i" becomes "I"
            text: section.title.toUpperCase()
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.letterSpacing: 1.2
            leftPadding: 4
            Accessible.role: Accessible.Heading
            Accessible.name: section.title
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: box.implicitHeight
            radius: 14
            color: Theme.panel
            border.width: 1
            border.color: Theme.border
            ColumnLayout {
                id: box
                width: parent.width
                spacing: 0
            }
        }
        Text {
            Layout.fillWidth: true
            visible: section.description.length > 0
            text: section.description
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.secondaryText
            font.pixelSize: 12
            leftPadding: 4
        }
    }

    component InfoRow: Item {
        id: info
        property string label
        property string value
        property string tone
        Layout.fillWidth: true
        implicitHeight: valueText.implicitHeight + 22
        Accessible.role: Accessible.StaticText
        Accessible.name: label + ": " + value
        Text {
            id: labelText
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: info.label
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 14
        }
        Text {
            id: valueText
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.left: labelText.right
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            text: info.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: info.tone === "ok" ? Theme.success : info.tone === "bad" ? Theme.error : Theme.text
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        implicitHeight: 1
        color: Theme.divider
    }

    // A row's icon, title, optional subtitle and what stands at its end; `owner` is the row.
    component RowBody: RowLayout {
        id: body
        property var owner
        property int endSpace: 0
        spacing: 14
        Item {
            Layout.leftMargin: 16
            implicitWidth: 24
            implicitHeight: 24
            BusyIndicator { anchors.fill: parent; running: body.owner.busy; visible: body.owner.busy }
            Icon {
                anchors.fill: parent
                visible: !body.owner.busy
                name: body.owner.iconName
                color: body.owner.iconColor
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: body.owner.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: body.owner.enabled ? Theme.text : Theme.secondaryText
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                visible: body.owner.subtitle.length > 0
                text: body.owner.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Theme.secondaryText
                font.pixelSize: 13
            }
        }
        Text {
            visible: body.owner.value.length > 0
            text: body.owner.value
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 14
        }
        Icon {
            visible: body.owner.chevron
            Layout.rightMargin: 12
            name: "chevron_right"
            size: 22
        }
        Item { implicitWidth: body.endSpace }
    }

    component RowBackground: Rectangle {
        property var owner
        radius: 14
        color: owner.hovered ? Theme.hoverOverlay : "transparent"
        FocusRing { shown: parent.owner.visualFocus; ringRadius: 14 }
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
        implicitHeight: Math.max(60, implicitContentHeight + 20)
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
        contentItem: RowBody { owner: row }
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
        implicitHeight: Math.max(60, implicitContentHeight + 20)
        atEnd: true
        leftPadding: 0
        rightPadding: 16
        Accessible.description: subtitle
        onActiveFocusChanged: if (activeFocus) root.reveal(switchRow)
        background: RowBackground { owner: switchRow }
        contentItem: RowBody { owner: switchRow; endSpace: 52 }
    }

    // One option of a small choice dialog; a check mark before the chosen one.
    // An option of a choice: a radio button whose check mark shows the current value.
    component ChoiceRow: RadioButton {
        id: choiceRow
        property bool chosen: false
        // Picked, by any way of pressing (the accessible action reports no click).
        signal picked()
        height: 48
        autoExclusive: false
        checked: chosen
        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        indicator: null
        onCheckedChanged: {
            if (checked === chosen) return
            checked = Qt.binding(() => choiceRow.chosen)
            picked()
        }
        // The current option does not change its state; choosing it again just closes.
        onClicked: if (chosen) picked()
        Keys.onReturnPressed: choiceRow.clicked()
        Keys.onEnterPressed: choiceRow.clicked()
        background: OptionBackground { owner: choiceRow }
        contentItem: OptionBody { owner: choiceRow; mark: true; bold: choiceRow.chosen }
    }

    component OptionBackground: Rectangle {
        property var owner
        radius: 10
        color: owner.hovered ? Theme.hoverOverlay : "transparent"
        // Dialogs are opened from the keyboard as often as not: the ring follows the focus.
        FocusRing { shown: parent.owner.activeFocus; ringRadius: 10 }
    }

    component OptionBody: Row {
        id: optionBody
        property var owner
        property bool mark: false
        property bool bold: false
        property color textColor: Theme.text
        spacing: 12
        leftPadding: 8
        Icon {
            visible: optionBody.mark
            anchors.verticalCenter: parent.verticalCenter
            name: "check"
            size: 20
            color: Theme.accent
            opacity: optionBody.bold ? 1 : 0
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: optionBody.owner.text
            textFormat: Text.PlainText
            color: optionBody.textColor
            font.pixelSize: 15
            font.weight: optionBody.bold ? Font.Bold : Font.Normal
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 56
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            width: Math.min(720, flick.width - 48)
            x: (flick.width - width) / 2
            y: 24
            spacing: 0

            Text {
                Layout.bottomMargin: 20
                text: "Hesap"
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 24
                font.weight: 800
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Section {
                title: "Liste aboneliği"
                Repeater {
                    model: account.rows
                    delegate: InfoRow {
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

            Section {
                title: "Liste"
                InfoRow { label: "Aktif liste"; value: account.activeName }
                Divider {}
                ActionRow {
                    text: "Listeyi yenile"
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

            Section {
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

            Section {
                title: "Oynatma"
                description: "Seçilen dil yayında yoksa yayının varsayılan dili kullanılır."
                ActionRow {
                    text: "Tercih edilen ses dili"
                    iconName: "record_voice_over"
                    value: account.audioLabel
                    onClicked: choice.choose(text, account.audioOptions, account.audioLang, "audio")
                }
                Divider {}
                ActionRow {
                    text: "Altyazı"
                    iconName: "subtitles"
                    value: account.subtitleLabel
                    onClicked: choice.choose(text, account.subtitleOptions, account.subtitleLang, "subtitle")
                }
            }

            Text {
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: "Velmor bir oynatıcıdır; içerik sağlamaz ve satmaz. Eklediğiniz listelerin içeriğinden liste sağlayıcınız sorumludur."
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Theme.secondaryText
                font.pixelSize: 12
                lineHeight: 1.3
            }
        }
    }

    // A language choice: the options in their order, a check before the current one.
    VDialog {
        id: choice
        property var options: []
        property string current
        property string which
        function choose(title, options, current, which) {
            choice.title = title
            choice.options = options
            choice.current = current
            choice.which = which
            open()
        }
        onOpened: choiceList.itemAt(0).forceActiveFocus()
        Column {
            width: 320
            spacing: 2
            Repeater {
                id: choiceList
                model: choice.options
                delegate: ChoiceRow {
                    required property var modelData
                    required property int index
                    width: parent.width
                    text: modelData.label
                    chosen: modelData.key === choice.current
                    KeyNavigation.down: choiceList.itemAt(index + 1)
                    KeyNavigation.up: choiceList.itemAt(index - 1)
                    onPicked: {
                        choice.close()
                        if (choice.which === "audio") account.setAudioLang(modelData.key)
                        else account.setSubtitleLang(modelData.key)
                    }
                }
            }
        }
    }

    ParentalLock { id: lock }
    PinDialog { lock: lock }
}
