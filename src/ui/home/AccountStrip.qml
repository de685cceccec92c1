// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The home tab's provider account strip, or a small gap when there is nothing to say.
Item {
    id: accountStrip
    required property HomeViewModel vm
    // The strip leads to the playlists or to the "Hesap" tab; focused, it asks to be in view.
    signal accountRequested()
    signal revealRequested(Item item)

    // Text set into rich text as it reads.
    function plain(s: string): string {
        return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    Layout.fillWidth: true
    Layout.preferredHeight: accountStrip.vm.stripShown ? 60 : 4
    AbstractButton {
        id: strip
        visible: accountStrip.vm.stripShown
        anchors.fill: parent
        anchors.leftMargin: Theme.spaceL
        anchors.rightMargin: Theme.spaceL
        anchors.topMargin: Theme.spaceM
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: accountStrip.vm.stripText
        Accessible.onPressAction: strip.clicked()
        Keys.onReturnPressed: strip.clicked()
        Keys.onEnterPressed: strip.clicked()
        onActiveFocusChanged: if (activeFocus) accountStrip.revealRequested(strip)
        onClicked: accountStrip.vm.stripOpensPlaylists ? Navigator.openPlaylists() : accountStrip.accountRequested()
        background: Rectangle {
            radius: Theme.radiusLx
            color: accountStrip.vm.stripExpired ? Theme.errorTint
                                     : strip.hovered ? Theme.hoverOverlay : "transparent"
            border.width: accountStrip.vm.stripExpired ? 0 : 1
            border.color: Theme.border
            FocusRing { shown: strip.visualFocus; ringRadius: Theme.radiusLx }
        }
        contentItem: RowLayout {
            spacing: Theme.spaceSm
            Item {
                Layout.leftMargin: Theme.spaceMl
                implicitWidth: Theme.iconS
                implicitHeight: Theme.iconS
                Icon {
                    anchors.centerIn: parent
                    visible: accountStrip.vm.stripExpired
                    name: "event_busy"
                    size: Theme.iconS
                    color: Theme.error
                }
                Rectangle {
                    anchors.centerIn: parent
                    visible: !accountStrip.vm.stripExpired
                    width: Theme.dotSize
                    height: Theme.dotSize
                    radius: Theme.dotSize / 2
                    color: accountStrip.vm.stripWarning ? Theme.error : Theme.success
                }
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.StyledText
                elide: Text.ElideRight
                font.pixelSize: Theme.textSmall
                color: Theme.secondaryText
                // Provider dates and fixed wording only; escaped all the same.
                text: accountStrip.vm.stripExpired
                      ? "<b><font color='" + Theme.error + "'>" + accountStrip.plain(accountStrip.vm.stripLead) + "</font></b>"
                      : accountStrip.plain(accountStrip.vm.stripLead) + "<b><font color='" + Theme.text + "'>"
                        + accountStrip.plain(accountStrip.vm.stripDate) + "</font></b>"
                        + (accountStrip.vm.stripSuffix.length > 0
                           ? "<font color='" + Theme.error + "'>" + accountStrip.plain(accountStrip.vm.stripSuffix).replace(/ /g, "&nbsp;") + "</font>" : "")
                Accessible.ignored: true
            }
            Icon {
                Layout.rightMargin: Theme.spaceSm
                name: "chevron_right"
                size: Theme.iconL
            }
        }
    }
}
