// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T

// The category chooser of the movie and series tabs, as a bottom sheet: search, the group
// filter, the shortcuts and the categories. Choosing a row closes it and reports the row's id;
// closing it any other way reports nothing.
BottomSheet {
    id: sheet
    signal chosen(string id)
    height: parent ? Math.max(320, (parent.height - 16) * 0.92) : 480

    function openFor(browser) {
        rows.groups = browser.sheetGroups()
        rows.shortcuts = browser.sheetShortcuts
        rows.selectedId = browser.selectedId
        rows.reset()
        open()
        field.forceActiveFocus()
    }

    LibrarySheetModel { id: rows }

    background: Rectangle {
        radius: Theme.radiusXxl
        color: Theme.navigation
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: Theme.navigation }
        Rectangle {
            width: Theme.handleWidth; height: Theme.handleHeight; radius: Theme.radiusXs
            color: Theme.border
            anchors.horizontalCenter: parent.horizontalCenter
            y: Theme.spaceSm
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spaceS
        TextField {
            id: field
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spaceM
            Layout.rightMargin: Theme.spaceM
            Layout.preferredHeight: Theme.control
            placeholderText: rows.hint
            placeholderTextColor: Theme.hintText
            color: Theme.text
            font.pixelSize: Theme.textBody
            leftPadding: Theme.fieldIconRoom
            Accessible.name: rows.hint
            onTextEdited: rows.searchText = text
            Keys.onDownPressed: { list.currentIndex = 0; list.forceActiveFocus() }
            background: Rectangle {
                radius: Theme.radiusL
                color: Theme.panel
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? Theme.accent : Theme.border
            }
            Icon { name: "search"; size: Theme.iconL; x: Theme.spaceM; anchors.verticalCenter: parent.verticalCenter }
        }
        GroupFilter {
            visible: rows.showGroupFilter
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spaceM
            Layout.rightMargin: Theme.spaceM
            counts: rows.groupCounts
            selected: rows.group
            onChosen: (key) => rows.group = key
        }
        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            leftMargin: Theme.spaceS
            rightMargin: Theme.spaceS
            topMargin: Theme.spaceXxs
            bottomMargin: Theme.spaceXxl
            clip: true
            model: rows
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            // The heading is not a stop: the arrows step over it.
            onCurrentIndexChanged: {
                if (currentItem && !currentItem.enabled && currentIndex + 1 < count) currentIndex = currentIndex + 1
            }
            Keys.onUpPressed: (event) => {
                if (currentIndex <= 0) field.forceActiveFocus()
                else event.accepted = false
            }
            delegate: AbstractButton {
                id: row
                required property int index
                required property int kind
                required property string rowId
                required property string label
                required property int count
                required property string glyph
                required property string badge
                required property bool selected
                required property bool accented
                readonly property bool pickable: kind === LibraryRow.Shortcut || kind === LibraryRow.Category
                width: ListView.view.width - 2 * Theme.spaceS
                height: kind === LibraryRow.Heading ? 34 : kind === LibraryRow.Empty ? 72 : 46
                enabled: pickable
                focusPolicy: pickable ? Qt.StrongFocus : Qt.NoFocus
                focus: ListView.isCurrentItem
                Accessible.role: pickable ? Accessible.ListItem : Accessible.StaticText
                Accessible.name: pickable ? label + ", " + count : label
                Accessible.selected: selected
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: { sheet.chosen(rowId); sheet.close() }
                background: Rectangle {
                    radius: Theme.radiusMl
                    visible: row.pickable
                    color: row.selected ? Theme.raised : row.hovered ? Theme.hoverOverlay : "transparent"
                    border.width: row.activeFocus ? 2 : 0
                    border.color: Theme.accent
                }
                contentItem: Item {
                    Caption {
                        visible: row.kind === LibraryRow.Heading
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: Theme.spaceXs
                        x: Theme.spaceM
                        text: row.label
                        font.pixelSize: Theme.textLabel
                        font.letterSpacing: Theme.labelTracking
                        font.weight: Font.Bold
                    }
                    BodyText {
                        visible: row.kind === LibraryRow.Empty
                        anchors.centerIn: parent
                        text: row.label
                    }
                    RowLayout {
                        visible: row.pickable
                        anchors.fill: parent
                        anchors.leftMargin: Theme.spaceM
                        anchors.rightMargin: Theme.spaceM
                        spacing: Theme.spaceM
                        Icon {
                            visible: row.kind === LibraryRow.Shortcut
                            name: row.glyph
                            size: Theme.iconL
                            color: row.accented ? Theme.accent : Theme.secondaryText
                        }
                        Rectangle {
                            visible: row.badge.length > 0
                            Layout.preferredWidth: 34
                            Layout.preferredHeight: 20
                            radius: Theme.radiusSm
                            color: Theme.raised
                            Caption {
                                anchors.centerIn: parent
                                width: 30
                                horizontalAlignment: Text.AlignHCenter
                                text: row.badge
                                elide: Text.ElideRight
                                font.pixelSize: Theme.textLabel
                                font.weight: Font.Bold
                            }
                        }
                        BodyText {
                            Layout.fillWidth: true
                            text: row.label
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Theme.text
                        }
                        Caption {
                            text: row.count
                        }
                        Icon {
                            visible: row.selected
                            Layout.leftMargin: -Theme.spaceXxs
                            name: "check"
                            size: Theme.iconS
                            color: Theme.accent
                        }
                    }
                }
            }
        }
    }
}
