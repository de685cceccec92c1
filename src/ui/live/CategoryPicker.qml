// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Chooses the category the live list shows: the fixed selections, the recently opened categories,
// all visible categories of one group or matching a search, the adult switch and the hidden ones.
FocusScope {
    id: root
    required property LiveViewModel vm
    property bool embedded: true
    readonly property CategoryListModel model: vm.categories
    property bool hiddenOpen: false
    signal picked()

    function pick(id) {
        vm.selectCategory(id)
        root.picked()
    }
    // A sheet opens on the group of the selected category, with no search.
    function reset() {
        search.text = ""
        hiddenOpen = false
        model.group = model.groupOfSelection()
    }
    Component.onCompleted: if (!embedded) reset()
    Connections {
        target: root.vm
        function onPlaylistSwitched() { search.text = ""; root.hiddenOpen = false }
    }

    ItemMenu { id: menu }
    ParentalLock { id: lock }
    PinDialog { id: pinDialog; lock: lock }
    function categoryMenu(id, name, count, recent, at) {
        const show = { icon: "playlist_play", label: "Kanalları göster", run: () => root.pick(id) }
        const forget = { icon: "history_toggle_off", label: "Son açılanlardan kaldır",
                         run: () => root.vm.removeRecentCategory(id) }
        const hide = { icon: "visibility_off", label: "Kategoriyi gizle", destructive: true,
                       run: () => root.vm.setCategoryHidden(id, true) }
        menu.show(recent ? [show, forget, hide] : [show, hide], at, name, count + " kanal")
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        SearchField {
            id: search
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spaceL
            Layout.rightMargin: Theme.spaceL
            Layout.topMargin: root.embedded ? Theme.spaceXxs : 0
            Layout.bottomMargin: Theme.spaceSm
            placeholderText: "Kategori ara"
            focus: true
            onTextChanged: root.model.query = text
            KeyNavigation.down: list
        }
        GroupFilter {
            Layout.fillWidth: true
            visible: search.text.trim().length === 0 && root.model.groups.length > 1
            counts: Array.from(root.model.groups, g => ({ prefix: g, count: root.model.groupCount(g) }))
            selected: root.model.group
            onChosen: key => root.model.group = key
        }
        ListView {
            id: list
            objectName: "categoryList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: Theme.spaceSm
            Layout.rightMargin: Theme.spaceSm
            Layout.topMargin: Theme.spaceXxs
            clip: true
            model: root.model
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            activeFocusOnTab: true
            reuseItems: true
            section.property: "sectionLabel"
            section.delegate: SectionLabel {
                required property string section
                label: section
                height: section.length > 0 ? implicitHeight : 0
                visible: section.length > 0
            }
            ScrollBar.vertical: VScrollBar {}
            delegate: PickerTile {
                required property var model
                readonly property string rowId: model.id
                width: ListView.view.width
                label: model.name
                count: model.count
                selected: model.selected
                badge: model.badge
                leadIcon: model.virtual ? ChannelLook.virtualCategoryIcon(rowId) : ""
                leadColor: ChannelLook.isFavorites(rowId) ? Theme.accent : Theme.secondaryText
                hasMenu: !model.virtual
                onClicked: root.pick(rowId)
                onMenuRequested: at => root.categoryMenu(rowId, model.name, model.count, model.section === 1, at)
            }
            footer: ColumnLayout {
                width: ListView.view.width
                spacing: 0
                Caption {
                    Layout.fillWidth: true
                    Layout.margins: Theme.spaceXxl
                    visible: root.model.noCategories
                    text: "Kategori bulunamadı"
                    horizontalAlignment: Text.AlignHCenter
                }
                Rectangle { Layout.fillWidth: true; Layout.topMargin: Theme.spaceM; Layout.bottomMargin: Theme.spaceXxs; height: 1; color: Theme.divider }
                VSwitch {
                    id: adult
                    Layout.fillWidth: true
                    text: "Yetişkin kategorilerini göster"
                    on: root.vm.showAdult
                    onRequested: value => lock.setAdultWithPin(value)
                    font.pixelSize: Theme.textSmall
                    contentItem: Text {
                        leftPadding: adult.indicator.width + 12
                        text: adult.text
                        textFormat: Text.PlainText
                        color: Theme.text
                        font: adult.font
                        verticalAlignment: Text.AlignVCenter
                        // a narrow side panel wraps the label rather than cutting it off
                        wrapMode: Text.WordWrap
                    }
                }
                ItemDelegate {
                    id: hiddenToggle
                    Layout.fillWidth: true
                    visible: root.vm.hiddenCategories.length > 0
                    text: "Gizli kategoriler (" + root.vm.hiddenCategories.length + ")"
                    Accessible.name: text
                    onClicked: root.hiddenOpen = !root.hiddenOpen
                    contentItem: RowLayout {
                        Caption {
                            Layout.fillWidth: true
                            text: hiddenToggle.text
                        }
                        Icon { name: root.hiddenOpen ? "expand_less" : "expand_more" }
                    }
                    background: Rectangle {
                        radius: Theme.radiusMl
                        color: hiddenToggle.hovered ? Theme.hoverOverlay : "transparent"
                        FocusRing { shown: hiddenToggle.visualFocus; ringRadius: Theme.radiusMl }
                    }
                }
                // A positioner, not the layout, holds the rows: a layout whose geometry changes
                // before its next polish arranges the items it last saw, destroyed rows included.
                Column {
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.spaceHuge
                    Repeater {
                        model: root.hiddenOpen ? root.vm.hiddenCategories : []
                        delegate: RowLayout {
                            required property var modelData
                            width: parent ? parent.width : 0
                            Caption {
                                Layout.fillWidth: true
                                text: modelData.name
                                elide: Text.ElideRight
                            }
                            VButton {
                                kind: VButton.Text
                                text: "Göster"
                                onClicked: root.vm.setCategoryHidden(modelData.id, false)
                            }
                        }
                    }
                }
                Caption {
                    Layout.fillWidth: true
                    Layout.margins: Theme.spaceM
                    Layout.bottomMargin: Theme.spaceXxl
                    text: "İpucu: kategoriye sağ tıklayarak gizleyebilir veya listeden kaldırabilirsin."
                    wrapMode: Text.WordWrap
                    color: Theme.hintText
                    font.pixelSize: Theme.textCaption
                }
            }
        }
    }
}
