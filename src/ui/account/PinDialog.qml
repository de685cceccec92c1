// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts

// Asks the parental lock's flows for a four-digit PIN, and for the manage choice.
Item {
    id: root
    required property ParentalLock lock

    Connections {
        target: root.lock
        function onPinRequested(title, message) {
            pinPopup.title = title
            pinPopup.message = message
            pinField.text = ""
            pinPopup.submitted = false
            pinPopup.open()
        }
        function onChoiceRequested() { choicePopup.chosen = ""; choicePopup.open() }
    }

    Popup {
        id: pinPopup
        property string title
        property string message
        property bool submitted: false
        readonly property bool complete: root.lock.validPin(pinField.text)
        function submit() {
            if (!complete) return
            submitted = true
            const pin = pinField.text
            close()
            root.lock.submitPin(pin)
        }
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: Theme.spaceXxl
        width: Math.min(parent ? parent.width - 2 * Theme.spaceXxl : 380, 380)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        T.Overlay.modal: Rectangle { color: Theme.scrim }
        background: Rectangle { radius: Theme.radiusXxl; color: Theme.panel; border.width: Theme.hairline; border.color: Theme.border }
        onOpened: pinField.forceActiveFocus()
        onClosed: { pinField.text = ""; if (!submitted) root.lock.cancelPin() }
        ColumnLayout {
            width: pinPopup.availableWidth
            spacing: 0
            Accessible.role: Accessible.Dialog
            Accessible.name: pinPopup.title
            Heading {
                Layout.fillWidth: true
                text: pinPopup.title
                wrapMode: Text.WordWrap
            }
            BodyText {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spaceSm
                visible: pinPopup.message.length > 0
                text: pinPopup.message
                wrapMode: Text.WordWrap
            }
            TextField {
                id: pinField
                Layout.fillWidth: true
                Layout.topMargin: Theme.spaceMl
                echoMode: TextInput.Password
                passwordCharacter: "•"
                maximumLength: 4
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
                horizontalAlignment: TextInput.AlignHCenter
                placeholderText: "••••"
                placeholderTextColor: Theme.hintText
                color: Theme.text
                font.pixelSize: Theme.textHeadline
                font.bold: true
                font.letterSpacing: Theme.pinTracking
                padding: Theme.spaceM
                Accessible.name: pinPopup.title
                onAccepted: pinPopup.submit()
                background: Rectangle {
                    radius: Theme.radiusL
                    color: Theme.background
                    border.width: pinField.activeFocus ? 2 : 1
                    border.color: pinField.activeFocus ? Theme.accent : Theme.border
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: Theme.spaceL
                spacing: Theme.spaceSm
                VButton { kind: VButton.Text; text: "Vazgeç"; onClicked: pinPopup.close() }
                VButton { id: okButton; text: "Tamam"; enabled: pinPopup.complete; onClicked: pinPopup.submit() }
            }
        }
    }

    Popup {
        id: choicePopup
        property string chosen
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: Theme.spaceXl
        width: Math.min(parent ? parent.width - 2 * Theme.spaceXxl : 340, 340)
        T.Overlay.modal: Rectangle { color: Theme.scrim }
        background: Rectangle { radius: Theme.radiusXxl; color: Theme.panel; border.width: Theme.hairline; border.color: Theme.border }
        onOpened: changeButton.forceActiveFocus()
        onClosed: root.lock.choose(chosen)
        ColumnLayout {
            width: choicePopup.availableWidth
            spacing: Theme.spaceXs
            Accessible.role: Accessible.Dialog
            Accessible.name: "Aile PIN'i"
            Heading {
                text: "Aile PIN'i"
                Layout.bottomMargin: Theme.spaceXs
                Accessible.role: Accessible.StaticText
            }
            VButton {
                id: changeButton
                Layout.fillWidth: true
                kind: VButton.Outlined
                text: "PIN'i değiştir"
                onClicked: { choicePopup.chosen = "change"; choicePopup.close() }
            }
            VButton {
                Layout.fillWidth: true
                kind: VButton.Text
                destructive: true
                text: "PIN'i kaldır"
                onClicked: { choicePopup.chosen = "remove"; choicePopup.close() }
            }
        }
    }
}
