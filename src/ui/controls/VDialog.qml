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
    // The accept button removes something ("Sil"): drawn as destructive.
    property bool destructive: false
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
    padding: Theme.spaceXxl
    width: Math.min(parent ? parent.width - 2 * Theme.spaceXxl : 420, Math.max(360, extra.implicitWidth + 48))
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    T.Overlay.modal: Rectangle { color: Theme.scrim }
    background: Rectangle { radius: Theme.radiusXxl; color: Theme.panel; border.width: Theme.hairline; border.color: Theme.border }
    // A choice opens on its content (the item there holding focus: true, its current option).
    property bool focusContent: false
    onOpened: if (cancelText.length > 0 && !focusContent) cancelButton.forceActiveFocus(); else extra.forceActiveFocus()

    ColumnLayout {
        width: root.availableWidth
        spacing: Theme.spaceMl
        Accessible.role: Accessible.Dialog
        Accessible.name: root.title
        Heading {
            Layout.fillWidth: true
            text: root.title
            wrapMode: Text.WordWrap
        }
        BodyText {
            Layout.fillWidth: true
            visible: root.body.length > 0
            text: root.body
            wrapMode: Text.WordWrap
            lineHeight: Theme.lineRelaxed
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
            spacing: Theme.spaceSm
            VButton {
                id: cancelButton
                kind: VButton.Text
                visible: root.cancelText.length > 0
                text: root.cancelText
                onClicked: root.close()
                KeyNavigation.right: acceptButton
            }
            VButton {
                id: acceptButton
                objectName: "acceptButton"
                destructive: root.destructive
                visible: root.acceptText.length > 0
                text: root.acceptText
                onClicked: { root.close(); root.accepted() }
            }
        }
    }
}
