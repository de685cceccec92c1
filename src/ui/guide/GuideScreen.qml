// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Layouts

// "Rehber": the channels of the live tab's category down the side, the day across in half hours,
// the focused programme's details above. Arrows walk the programmes, Page Up/Down a screen of
// channels, Home goes back to now, Enter plays.
FocusScope {
    id: root
    required property GuideViewModel vm
    property bool active: true
    objectName: "guideScreen"
    Accessible.role: Accessible.Pane
    Accessible.name: "Rehber"
    onWidthChanged: vm.width = width
    Component.onCompleted: { vm.width = width; if (vm.nowVisible) grid.showNow() }

    // The present moment moves on, once a minute.
    Timer { interval: 60000; repeat: true; running: root.active; onTriggered: root.vm.tick() }

    Rectangle { anchors.fill: parent; color: Theme.background }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The title and the days.
        GridLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spaceL
            Layout.rightMargin: Theme.spaceL
            Layout.topMargin: Theme.spaceL
            columns: root.vm.arrangement === GuideKinds.Narrow ? 1 : 2
            columnSpacing: Theme.spaceL
            rowSpacing: Theme.spaceS
            Heading { text: "Rehber" }
            DayStrip {
                id: days
                objectName: "dayStrip"
                vm: root.vm
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                KeyNavigation.down: grid
            }
        }

        // The focused programme.
        Item {
            id: details
            objectName: "guideDetails"
            Layout.fillWidth: true
            Layout.preferredHeight: root.vm.arrangement === GuideKinds.Narrow ? 112 : 120
            visible: root.vm.rowCount > 0 && root.vm.hasGuide
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: Theme.spaceL
                anchors.topMargin: Theme.spaceM
                spacing: Theme.spaceXxs
                Caption {
                    Layout.fillWidth: true
                    text: root.vm.detailHeader
                    elide: Text.ElideRight
                }
                ValueText {
                    Layout.fillWidth: true
                    text: root.vm.detailTitle + (root.vm.detailEpisode.length > 0 ? "  ·  " + root.vm.detailEpisode : "")
                    font.pixelSize: Theme.textTitle
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spaceM
                Caption {
                    Layout.fillWidth: true
                    text: root.vm.detailStatus
                    color: root.vm.notice.length > 0 ? Theme.error : Theme.accent
                    elide: Text.ElideRight
                }
                VButton {
                    objectName: "restartButton"
                    visible: root.vm.canRestart
                    text: "Baştan izle"
                    onClicked: root.vm.restart()
                    KeyNavigation.down: grid
                    KeyNavigation.up: days
                }
                }
                BodyText {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    text: root.vm.detailDescription
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.secondaryText
                }
            }
        }

        // The half hours across, with the day's date at the start.
        Item {
            id: ruler
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            visible: grid.visible
            clip: true
            Rectangle { anchors.fill: parent; color: Theme.navigation }
            Item {
                x: root.vm.channelColumnWidth - grid.contentX
                height: parent.height
                Repeater {
                    model: root.vm.columns
                    delegate: Item {
                        required property var modelData
                        x: modelData.x
                        height: ruler.height
                        Rectangle { width: Theme.hairline; height: parent.height; color: Theme.divider }
                        Caption {
                            x: Theme.spaceXs
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.label
                            font.pixelSize: Theme.textCaption
                            Accessible.ignored: true
                        }
                    }
                }
            }
            Rectangle {
                width: root.vm.channelColumnWidth
                height: parent.height
                color: Theme.navigation
                SectionLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    x: Theme.spaceS
                    width: parent.width - 2 * Theme.spaceS
                    elide: Text.ElideRight
                    text: root.vm.dayLabel
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: grid
                objectName: "guideGrid"
                anchors.fill: parent
                visible: root.vm.emptyText.length === 0
                focus: true
                clip: true
                model: root.vm.rows
                currentIndex: root.vm.focusRow
                highlightFollowsCurrentItem: false
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.HorizontalAndVerticalFlick
                contentWidth: root.vm.channelColumnWidth + root.vm.dayWidth
                cacheBuffer: root.vm.rowHeight * 2
                reuseItems: true
                Accessible.role: Accessible.Table
                Accessible.name: "Yayın akışı"
                onHeightChanged: root.vm.pageRows = Math.max(1, Math.floor(height / root.vm.rowHeight))
                // The time axis's part in sight (the channel column stays where it is).
                readonly property real viewWidth: width - root.vm.channelColumnWidth

                function showNow() {
                    contentX = Math.max(0, Math.min(contentWidth - width, root.vm.nowX - 2 * root.vm.columnWidth / 3))
                }
                // The focused block comes into sight, its start first when it is wider than the view.
                function reveal() {
                    positionViewAtIndex(root.vm.focusRow, ListView.Contain)
                    const x0 = root.vm.focusX, x1 = x0 + root.vm.focusWidth
                    if (x0 < contentX || x1 - contentX > viewWidth && x0 > contentX)
                        contentX = Math.max(0, Math.min(contentWidth - width, x1 - contentX > viewWidth ? x0 : x0))
                    else if (x1 > contentX + viewWidth)
                        contentX = Math.min(contentWidth - width, x1 - viewWidth)
                }
                // After the rows and blocks have taken the new focus in.
                Timer { id: revealSoon; interval: 0; onTriggered: grid.reveal() }
                Connections {
                    target: root.vm
                    function onFocusChanged() { revealSoon.restart() }
                }
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Up && root.vm.focusRow === 0) { days.forceActiveFocus(); event.accepted = true; return }
                    event.accepted = root.vm.keyPressed(event.key)
                }

                delegate: GuideRow {
                    vm: root.vm
                    width: grid.width
                    viewX: grid.contentX
                    viewWidth: grid.viewWidth
                    // The row's own content moves with the list; the channel stays at the left edge.
                    x: 0
                    transform: Translate { x: grid.contentX - grid.originX }
                }
            }

            // The present moment.
            Rectangle {
                objectName: "nowLine"
                visible: grid.visible && root.vm.nowVisible
                         && root.vm.nowX >= grid.contentX && root.vm.nowX <= grid.contentX + grid.viewWidth
                x: root.vm.channelColumnWidth + root.vm.nowX - grid.contentX - width / 2
                width: 2
                height: parent.height
                color: Theme.live
                Accessible.ignored: true
            }

            EmptyState {
                anchors.fill: parent
                visible: root.vm.emptyText.length > 0
                iconName: "calendar_month"
                text: root.vm.emptyText
            }
        }
    }
}
