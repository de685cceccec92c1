// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// While searching: the matching categories and channels, or, before a query has settled, the
// recently watched channels.
Item {
    id: root
    required property LiveViewModel vm
    required property var screen
    readonly property bool showResults: vm.searchView === SearchView.Results
    readonly property bool showRecent: vm.searchView === SearchView.Recent

    ListView {
        id: list
        anchors.fill: parent
        visible: root.showResults || root.showRecent
        clip: true
        model: root.showResults ? root.vm.results : root.showRecent ? root.vm.recent : null
        reuseItems: true
        keyNavigationEnabled: true
        activeFocusOnTab: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: VScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: root.showResults ? "Arama sonuçları" : "Son izlenenler"
        header: ColumnLayout {
            width: list.width
            height: implicitHeight
            spacing: 0
            SectionLabel {
                visible: root.showResults && root.vm.categoryResults.length > 0
                label: "KATEGORİLER"
            }
            Flow {
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spaceM
                Layout.rightMargin: Theme.spaceM
                visible: root.showResults && root.vm.categoryResults.length > 0
                spacing: Theme.spaceS
                Repeater {
                    model: root.showResults ? root.vm.categoryResults : []
                    delegate: Chip {
                        required property var modelData
                        text: modelData.label
                        onClicked: root.vm.pickSearchedCategory(modelData.id)
                    }
                }
            }
            SectionLabel {
                visible: root.showResults && root.vm.resultCount > 0
                label: root.vm.channelsLabel
            }
            RowLayout {
                Layout.fillWidth: true
                visible: root.showRecent
                SectionLabel { Layout.fillWidth: true; label: "SON İZLENENLER" }
                VButton { kind: VButton.Text; text: "Temizle"; onClicked: root.screen.confirmClearRecent() }
            }
        }
        delegate: LiveChannelRow {
            vm: root.vm
            screen: root.screen
            listName: root.showResults ? ChannelList.Results : ChannelList.Recent
            categoryLine: true
            recentsEntry: root.showRecent
        }
    }
    EmptyState {
        anchors.fill: parent
        visible: !list.visible
        iconName: root.vm.searchView === SearchView.NoResults ? "search_off" : "search"
        text: root.vm.searchView === SearchView.NoResults ? root.vm.noResultsText
              : "Kanal adı veya numarası yaz.\nTürkçe karakter şart değil: \"sinema\" = \"SİNEMA\""
    }
}
