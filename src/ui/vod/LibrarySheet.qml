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
        radius: 20
        color: "#111117"
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: "#111117" }
        Rectangle {
            width: 40; height: 4; radius: 2
            color: Theme.border
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        TextField {
            id: field
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.preferredHeight: 44
            placeholderText: rows.hint
            placeholderTextColor: Theme.hintText
            color: Theme.text
            font.pixelSize: 15
            leftPadding: 44
            Accessible.name: rows.hint
            onTextEdited: rows.searchText = text
            Keys.onDownPressed: { list.currentIndex = 0; list.forceActiveFocus() }
            background: Rectangle {
                radius: 12
                color: Theme.panel
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? Theme.accent : Theme.border
            }
            Icon { name: "search"; size: 22; x: 12; anchors.verticalCenter: parent.verticalCenter }
        }
        GroupFilter {
            visible: rows.showGroupFilter
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            counts: rows.groupCounts
            selected: rows.group
            onChosen: (key) => rows.group = key
        }
        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            leftMargin: 8
            rightMargin: 8
            topMargin: 4
            bottomMargin: 24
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
                width: ListView.view.width - 16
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
                    radius: 10
                    visible: row.pickable
                    color: row.selected ? "#1E1E27" : row.hovered ? Theme.hoverOverlay : "transparent"
                    border.width: row.activeFocus ? 2 : 0
                    border.color: Theme.accent
                }
                contentItem: Item {
                    Text {
                        visible: row.kind === LibraryRow.Heading
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 6
                        x: 12
                        text: row.label
                        textFormat: Text.PlainText
                        color: Theme.secondaryText
                        font.pixelSize: 11
                        font.letterSpacing: 1.2
                        font.bold: true
                    }
                    Text {
                        visible: row.kind === LibraryRow.Empty
                        anchors.centerIn: parent
                        text: row.label
                        textFormat: Text.PlainText
                        color: Theme.secondaryText
                        font.pixelSize: 15
                    }
                    RowLayout {
                        visible: row.pickable
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 12
                        Icon {
                            visible: row.kind === LibraryRow.Shortcut
                            name: row.glyph
                            size: 22
                            color: row.accented ? Theme.accent : Theme.secondaryText
                        }
                        Rectangle {
                            visible: row.badge.length > 0
                            Layout.preferredWidth: 34
                            Layout.preferredHeight: 20
                            radius: 6
                            color: Theme.raised
                            Text {
                                anchors.centerIn: parent
                                width: 30
                                horizontalAlignment: Text.AlignHCenter
                                text: row.badge
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Theme.secondaryText
                                font.pixelSize: 11
                                font.bold: true
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Theme.text
                            font.pixelSize: 15
                        }
                        Text {
                            text: row.count
                            textFormat: Text.PlainText
                            color: Theme.secondaryText
                            font.pixelSize: 13
                        }
                        Icon {
                            visible: row.selected
                            Layout.leftMargin: -4
                            name: "check"
                            size: 18
                            color: Theme.accent
                        }
                    }
                }
            }
        }
    }
}
