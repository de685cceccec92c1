// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts

// The item menu: a pop-up at the pointer after a right click, a bottom sheet with a title after a
// long press. Actions are [{icon, label, destructive, run}]; the chosen one runs after the menu has
// closed, and closing it any other way runs nothing.
Item {
    id: root
    property var actions: []
    property string title
    property string subtitle
    property var chosen: null
    // The pop-up and the sheet are made later, inside loaders: they find the overlay through here.
    readonly property Item overlay: T.Overlay.overlay

    // at: a point in the overlay's coordinates, or null for the sheet.
    function show(list, at, menuTitle, menuSubtitle) {
        if (!list || list.length === 0) return
        actions = list
        title = menuTitle || ""
        subtitle = menuSubtitle || ""
        chosen = null
        // Both are made when first asked for: most screens that carry a menu never open it.
        if (at) {
            popupLoader.active = true
            popupLoader.item.x = at.x
            popupLoader.item.y = at.y
            popupLoader.item.open()
        } else {
            sheetLoader.active = true
            sheetLoader.item.open()
        }
    }
    function pick(action, from) {
        chosen = action
        from.close()
    }
    function runChosen() {
        const action = chosen
        chosen = null
        if (action && action.run) action.run()
    }

    Loader {
        id: popupLoader
        active: false
        sourceComponent: Component {
            Popup {
                id: popup
                parent: root.overlay
                padding: Theme.spaceXs
                focus: true
                width: 260
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                background: Rectangle { radius: Theme.radiusL; color: Theme.raised; border.width: Theme.hairline; border.color: Theme.border }
                property Item opener: null
                onAboutToShow: opener = parent ? parent.Window.activeFocusItem : null
                onOpened: menuRows.itemAt(0).forceActiveFocus()
                onClosed: {
                    if (opener) opener.forceActiveFocus()
                    root.runChosen()
                }
                Column {
                    id: menuColumn
                    width: popup.availableWidth
                    Accessible.role: Accessible.PopupMenu
                    Repeater {
                        id: menuRows
                        model: root.actions
                        delegate: MenuRow {
                            required property var modelData
                            required property int index
                            entry: modelData
                            height: 42
                            width: menuColumn.width
                            onClicked: root.pick(modelData, popup)
                            KeyNavigation.down: menuRows.itemAt(index + 1)
                            KeyNavigation.up: menuRows.itemAt(index - 1)
                        }
                    }
                }
            }
        }
    }

    Loader {
        id: sheetLoader
        active: false
        sourceComponent: Component {
            BottomSheet {
                id: sheet
                parent: root.overlay
                onOpened: sheetRepeater.itemAt(0).forceActiveFocus()
                onClosed: root.runChosen()
                ColumnLayout {
                    width: sheet.availableWidth
                    spacing: 0
                    Heading {
                        Layout.fillWidth: true
                        Layout.leftMargin: Theme.spaceL
                        Layout.rightMargin: Theme.spaceL
                        text: root.title
                        maximumLineCount: 2
                        wrapMode: Text.WordWrap
                        elide: Text.ElideRight
                    }
                    Caption {
                        Layout.fillWidth: true
                        Layout.leftMargin: Theme.spaceL
                        Layout.rightMargin: Theme.spaceL
                        Layout.topMargin: Theme.spaceHair
                        visible: root.subtitle.length > 0
                        text: root.subtitle
                        elide: Text.ElideRight
                    }
                    Column {
                        id: sheetRows
                        Layout.fillWidth: true
                        Layout.topMargin: Theme.spaceM
                        Repeater {
                            id: sheetRepeater
                            model: root.actions
                            delegate: MenuRow {
                                required property var modelData
                                required property int index
                                entry: modelData
                                height: Theme.controlTall
                                width: sheetRows.width
                                leftPadding: Theme.spaceL
                                onClicked: root.pick(modelData, sheet)
                                KeyNavigation.down: sheetRepeater.itemAt(index + 1)
                                KeyNavigation.up: sheetRepeater.itemAt(index - 1)
                            }
                        }
                    }
                }
            }
        }
    }

    component MenuRow: ItemDelegate {
        id: row
        property var entry
        text: entry ? entry.label : ""
        Accessible.role: Accessible.MenuItem
        Accessible.name: text
        Keys.onReturnPressed: clicked()
        Accessible.onPressAction: clicked()
        Keys.onEnterPressed: clicked()
        contentItem: RowLayout {
            spacing: Theme.spaceM
            Icon {
                name: row.entry ? row.entry.icon : ""
                size: Theme.iconS
                color: row.entry && row.entry.destructive ? Theme.error : Theme.secondaryText
            }
            Caption {
                Layout.fillWidth: true
                text: row.text
                font.weight: Font.DemiBold
                color: row.entry && row.entry.destructive ? Theme.error : Theme.text
                elide: Text.ElideRight
            }
        }
        background: Rectangle {
            radius: Theme.radiusM
            color: row.visualFocus || row.hovered ? Theme.floating : "transparent"
            border.width: row.visualFocus ? 2 : 0
            border.color: Theme.accent
        }
    }
}
