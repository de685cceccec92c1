// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts

// A modal dialog: title, optional body text, content, and up to two buttons. Esc dismisses it.
Popup {
    id: root
    property string title
    property string body
    property string cancelText
    property string acceptText
    default property alias content: extra.data
    signal accepted()
    // The keyboard focus goes back where it was when this opened.
    property Item opener: null
    onAboutToShow: opener = parent ? parent.Window.activeFocusItem : null
    onClosed: if (opener) opener.forceActiveFocus()
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 24
    width: Math.min(parent ? parent.width - 48 : 420, Math.max(360, extra.implicitWidth + 48))
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
    background: Rectangle { radius: 20; color: Theme.panel; border.width: 1; border.color: Theme.border }
    // A choice opens on its content (the item there holding focus: true, its current option).
    property bool focusContent: false
    onOpened: if (cancelText.length > 0 && !focusContent) cancelButton.forceActiveFocus(); else extra.forceActiveFocus()

    ColumnLayout {
        width: root.availableWidth
        spacing: 14
        Accessible.role: Accessible.Dialog
        Accessible.name: root.title
        Text {
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.text
            font.pixelSize: 19
            font.weight: 800
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            Layout.fillWidth: true
            visible: root.body.length > 0
            text: root.body
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.secondaryText
            font.pixelSize: 15
            lineHeight: 1.45
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        FocusScope {
            id: extra
            Layout.fillWidth: true
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
            visible: children.length > 0
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            visible: root.cancelText.length > 0 || root.acceptText.length > 0
            spacing: 10
            VButton {
                id: cancelButton
                kind: "text"
                visible: root.cancelText.length > 0
                text: root.cancelText
                onClicked: root.close()
                KeyNavigation.right: acceptButton
            }
            VButton {
                id: acceptButton
                visible: root.acceptText.length > 0
                text: root.acceptText
                onClicked: { root.close(); root.accepted() }
            }
        }
    }
}
