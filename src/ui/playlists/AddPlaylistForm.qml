// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Adds a playlist (playlistId 0) or edits one: panel account or M3U address.
Rectangle {
    id: root
    property int playlistId: 0
    signal done()
    readonly property alias form: form
    implicitHeight: column.implicitHeight + 40
    radius: 16
    color: Theme.panel
    border.width: 1
    border.color: Theme.border

    PlaylistFormViewModel {
        id: form
        onDone: root.done()
    }
    Component.onCompleted: if (playlistId > 0) form.editId(playlistId)

    function submit() {
        const bad = form.validate()
        if (bad === FormField.Url) urlField.forceActiveFocus()
        else if (bad === FormField.Username) userField.forceActiveFocus()
        else if (bad === FormField.Password) passwordField.forceActiveFocus()
        else form.submit()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14
        Text {
            Layout.fillWidth: true
            text: form.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.text
            font.pixelSize: 19
            font.weight: 800
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        SegmentedSwitch {
            id: typeSwitch
            Layout.fillWidth: true
            labels: ["Xtream Codes", "M3U URL"]
            currentIndex: form.xtream ? 0 : 1
            onActivated: index => form.xtream = index === 0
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
        Text {
            Layout.fillWidth: true
            visible: form.errorText.length > 0
            text: form.errorText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.error
            font.pixelSize: 14
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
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
