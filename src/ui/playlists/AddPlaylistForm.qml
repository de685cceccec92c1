// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Dialogs

// Adds a playlist (playlistId 0) or edits one: panel account, M3U address or a list file on this
// computer.
Rectangle {
    id: root
    property int playlistId: 0
    signal done()
    readonly property alias form: form
    implicitHeight: column.implicitHeight + 40
    radius: Theme.radiusXl
    color: Theme.panel
    border.width: Theme.hairline
    border.color: Theme.border

    PlaylistFormViewModel {
        id: form
        onDone: root.done()
    }
    // List files have ids below zero.
    Component.onCompleted: if (playlistId !== 0) form.editId(playlistId)

    function submit() {
        const bad = form.validate()
        if (bad === FormField.Url) urlField.forceActiveFocus()
        else if (bad === FormField.Username) userField.forceActiveFocus()
        else if (bad === FormField.Password) passwordField.forceActiveFocus()
        else form.submit()
    }

    FileDialog {
        id: fileDialog
        title: "Playlist dosyasını seç"
        currentFolder: form.startFolder
        nameFilters: ["M3U playlistleri (*.m3u *.m3u8)", "Tüm dosyalar (*)"]
        onAccepted: {
            form.chooseFile(selectedFile)
            submitButton.forceActiveFocus()
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Theme.spaceXl
        spacing: Theme.spaceMl
        Heading {
            Layout.fillWidth: true
            text: form.title
            elide: Text.ElideRight
        }
        SegmentedSwitch {
            id: typeSwitch
            Layout.fillWidth: true
            // A list file stays one when edited: nothing to choose between.
            visible: form.kindLabels.length > 1
            labels: form.kindLabels
            currentIndex: form.kindIndex
            onActivated: index => form.kindIndex = index
        }
        TvEditable {
            id: nameField
            Layout.fillWidth: true
            label: "Ad (isteğe bağlı)"
            placeholder: "Listem"
            text: form.name
            field.onTextEdited: form.name = field.text
            onAccepted: urlField.forceActiveFocus()
        }
        TvEditable {
            id: urlField
            Layout.fillWidth: true
            label: form.urlLabel
            placeholder: form.urlHint
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText
            text: form.url
            errorText: form.urlError
            field.onTextEdited: form.url = field.text
            onAccepted: form.xtream ? userField.forceActiveFocus() : root.submit()
        }
        VButton {
            id: chooseButton
            Layout.fillWidth: true
            visible: form.localFile
            kind: VButton.Outlined
            iconName: "folder_open"
            text: "Dosya seç"
            onClicked: fileDialog.open()
        }
        TvEditable {
            id: userField
            Layout.fillWidth: true
            visible: form.xtream
            label: "Kullanıcı adı"
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            text: form.username
            errorText: form.usernameError
            field.onTextEdited: form.username = field.text
            onAccepted: passwordField.forceActiveFocus()
        }
        TvEditable {
            id: passwordField
            Layout.fillWidth: true
            visible: form.xtream
            label: "Şifre"
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
            text: form.password
            errorText: form.passwordError
            field.onTextEdited: form.password = field.text
            onAccepted: root.submit()
        }
        Caption {
            Layout.fillWidth: true
            visible: form.errorText.length > 0
            text: form.errorText
            wrapMode: Text.WordWrap
            color: Theme.error
            Accessible.role: Accessible.AlertMessage
        }
        VButton {
            id: submitButton
            Layout.fillWidth: true
            text: form.submitLabel
            busy: form.busy
            enabled: !form.busy
            onClicked: root.submit()
        }
    }
}
