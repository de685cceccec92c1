// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A movie's or a series' detail page: poster, title and facts, the play, restart and favourite
// buttons, then plot, credits and for a series the season chips and episode tiles.
FocusScope {
    id: root
    property alias series: detail.series
    property alias itemId: detail.itemId
    signal closeRequested()
    signal playRequested()
    readonly property bool wide: width >= 700

    VodDetailViewModel {
        id: detail
        onPlayRequested: root.playRequested()
    }

    Rectangle { anchors.fill: parent; color: Theme.background }
    PointerShield {}
    // Arriving by Enter from the grid: the ring shows on the play button at once.
    onActiveFocusChanged: if (activeFocus && !playButton.activeFocus) playButton.forceActiveFocus(Qt.TabFocusReason)
    Keys.onEscapePressed: root.closeRequested()

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 96
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Math.max(24, (flick.width - width) / 2)
            y: 72
            width: Math.min(900, flick.width - 48)
            spacing: 0

            RowLayout {
                spacing: 20
                Layout.fillWidth: true
                PosterImage {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: root.wide ? 180 : 116
                    Layout.preferredHeight: (root.wide ? 180 : 116) * 1.5
                    source: detail.poster
                    title: detail.title
                    radius: 10
                    fontSize: 13
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 10
                    Text {
                        Layout.fillWidth: true
                        text: detail.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.text
                        font.pixelSize: root.wide ? 30 : 22
                        font.bold: true
                        lineHeight: 1.15
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 12
                        Repeater {
                            model: detail.facts
                            delegate: Text {
                                required property string modelData
                                text: modelData
                                textFormat: Text.PlainText
                                color: Theme.secondaryText
                                font.pixelSize: 14
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                        Pill {
                            visible: detail.quality.length > 0
                            text: detail.quality
                        }
                    }
                }
            }

            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.bottomMargin: 20
                spacing: 10
                VButton {
                    id: playButton
                    objectName: "playButton"
                    focus: true
                    kind: "filled"
                    iconName: "play_arrow"
                    text: detail.playLabel
                    enabled: detail.playEnabled
                    onClicked: detail.play()
                }
                VButton {
                    visible: !detail.series && detail.resumable
                    kind: "outlined"
                    iconName: "replay"
                    text: "Baştan başla"
                    onClicked: detail.playFromStart()
                }
                VButton {
                    kind: "outlined"
                    iconName: detail.favorite ? "star" : "star_border"
                    text: detail.favorite ? "Favorilerde" : "Favori"
                    onClicked: detail.toggleFavorite()
                }
            }

            Rectangle {
                visible: !detail.series && detail.resumable
                Layout.fillWidth: true
                Layout.bottomMargin: 20
                height: 4
                radius: 2
                color: Theme.raised
                Rectangle { width: parent.width * detail.fraction; height: 4; radius: 2; color: Theme.accent }
            }
            BusyIndicator {
                visible: detail.loading
                running: visible
                Layout.alignment: Qt.AlignHCenter
            }
            Text {
                visible: detail.plot.length > 0
                Layout.fillWidth: true
                Layout.bottomMargin: 18
                text: detail.plot
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.text
                font.pixelSize: 15
                lineHeight: 1.5
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Repeater {
                model: detail.credits
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.bottomMargin: 14
                    spacing: 4
                    // Read as one line, the label then its text.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.label + ": " + modelData.text
                    Text {
                        text: modelData.label.toLocaleUpperCase(Qt.locale("tr_TR"))
                        textFormat: Text.PlainText
                        color: Theme.secondaryText
                        font.pixelSize: 11
                        font.letterSpacing: 1.2
                        font.bold: true
                    }
                    Text {
                        Layout.fillWidth: true
                        text: modelData.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.text
                        font.pixelSize: 14
                        lineHeight: 1.45
                    }
                }
            }
            Text {
                visible: detail.problem.length > 0
                Layout.fillWidth: true
                text: detail.problem
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.secondaryText
            }
            Text {
                visible: detail.series && !detail.loading && detail.problem.length === 0 && detail.episodes.length === 0
                text: "Bu dizide bölüm yok."
                textFormat: Text.PlainText
                color: Theme.secondaryText
            }
            Flow {
                visible: detail.seasons.length > 0
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                spacing: 8
                Repeater {
                    model: detail.seasons
                    delegate: Chip {
                        required property var modelData
                        text: modelData.label
                        selected: modelData.number === detail.season
                        onClicked: detail.selectSeason(modelData.number)
                    }
                }
            }
            Repeater {
                model: detail.episodes
                delegate: AbstractButton {
                    id: tile
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                    implicitHeight: 88
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.code + " " + modelData.title + ", " + modelData.line
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: detail.playEpisode(modelData.id)
                    background: Rectangle {
                        radius: 12
                        color: tile.modelData.highlighted ? Theme.raised : tile.hovered ? Theme.hoverOverlay : "transparent"
                        border.width: tile.visualFocus ? Theme.ringWidth : 0
                        border.color: Theme.accent
                    }
                    contentItem: RowLayout {
                        spacing: 14
                        PosterImage {
                            Layout.preferredWidth: 128
                            Layout.preferredHeight: 72
                            Layout.leftMargin: 8
                            source: tile.modelData.image
                            title: tile.modelData.code
                            radius: 10
                            fontSize: 12
                            backdrop: tile.modelData.highlighted ? Theme.raised : Theme.background
                            Icon {
                                anchors.centerIn: parent
                                name: tile.modelData.watched ? "check_circle" : "play_circle_filled"
                                size: 30
                                color: Qt.rgba(1, 1, 1, 0.85)
                            }
                            Rectangle {
                                visible: tile.modelData.fraction > 0
                                anchors.bottom: parent.bottom
                                width: parent.width * tile.modelData.fraction
                                height: 4
                                radius: 2
                                color: Theme.accent
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                text: tile.modelData.line
                                textFormat: Text.PlainText
                                color: tile.modelData.watched ? Theme.success : Theme.secondaryText
                                font.pixelSize: 12
                            }
                            Text {
                                Layout.fillWidth: true
                                text: tile.modelData.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Theme.text
                                font.pixelSize: 15
                                font.weight: 600
                            }
                            Text {
                                visible: text.length > 0
                                Layout.fillWidth: true
                                text: tile.modelData.plot
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                color: Theme.secondaryText
                                font.pixelSize: 13
                            }
                        }
                    }
                }
            }
        }
    }

    // Transparent top bar with the back arrow only.
    IconButton {
        x: 12
        y: 12
        iconName: "arrow_back"
        tip: "Geri"
        onClicked: root.closeRequested()
    }
}
