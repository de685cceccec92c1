// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// The days the focused channel's archive and guide reach, today marked; a chip selects its day.
FocusScope {
    id: root
    required property GuideViewModel vm
    implicitHeight: strip.height
    implicitWidth: strip.contentWidth
    Accessible.role: Accessible.PageTabList
    Accessible.name: "Günler"
    ListView {
        id: strip
        width: parent.width
        height: 34
        orientation: ListView.Horizontal
        spacing: Theme.spaceS
        clip: true
        focus: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.vm.days
        currentIndex: {
            for (let i = 0; i < count; ++i) if (root.vm.days[i].current) return i
            return 0
        }
        delegate: Chip {
            required property var modelData
            required property int index
            objectName: "day" + modelData.offset
            text: modelData.label
            selected: modelData.current
            onClicked: root.vm.selectDay(modelData.offset)
        }
    }
}
