// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Audio and subtitle choice for what the player plays now (not stored).
BottomSheet {
    id: sheet
    property alias player: tracks.player
    TracksViewModel { id: tracks }

    component TrackRow: ItemDelegate {
        id: row
        property bool selected: false
        Layout.fillWidth: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.RadioButton
        Accessible.name: text
        Accessible.checkable: true
        Accessible.checked: selected
        Keys.onReturnPressed: row.clicked()
        Keys.onEnterPressed: row.clicked()
        background: Rectangle {
            radius: Theme.radiusMl
            color: row.hovered ? Theme.hoverOverlay : "transparent"
            FocusRing { shown: row.visualFocus; ringRadius: Theme.radiusMl }
        }
        contentItem: RowLayout {
            BodyText {
                Layout.fillWidth: true
                text: row.text
                elide: Text.ElideRight
                color: row.enabled ? Theme.text : Theme.secondaryText
            }
            Icon { visible: row.selected; name: "check"; color: Theme.accent }
        }
    }
    component GroupHeading: Heading {
        Layout.leftMargin: Theme.spaceM
        color: Theme.secondaryText
        font.pixelSize: Theme.textCaption
        font.weight: Font.DemiBold
    }

    // Few rows: a plain column.
    ColumnLayout {
            width: sheet.availableWidth - 24
            x: Theme.spaceM
            spacing: Theme.spaceHair
            GroupHeading { text: "Ses" }
            TrackRow { visible: tracks.audio.length === 0; enabled: false; text: "Tek ses parçası" }
            Repeater {
                model: tracks.audio
                delegate: TrackRow {
                    required property var modelData
                    text: modelData.label
                    selected: modelData.selected
                    onClicked: { tracks.selectAudio(modelData.id); sheet.close() }
                }
            }
            GroupHeading { Layout.topMargin: Theme.spaceS; text: "Altyazı" }
            Repeater {
                model: tracks.subtitles
                delegate: TrackRow {
                    required property var modelData
                    text: modelData.label
                    selected: modelData.selected
                    onClicked: { tracks.selectSubtitle(modelData.id); sheet.close() }
                }
            }
        }
    }
