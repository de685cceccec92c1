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
        ScrollBar.vertical: VScrollBar {}

        ColumnLayout {
            id: column
            x: Math.max(Theme.spaceXxl, (flick.width - width) / 2)
            y: 72
            width: Math.min(900, flick.width - 2 * Theme.spaceXxl)
            spacing: 0

            RowLayout {
                spacing: Theme.spaceXl
                Layout.fillWidth: true
                PosterImage {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: root.wide ? 180 : 116
                    Layout.preferredHeight: (root.wide ? 180 : 116) * VMetrics.posterAspect
                    source: detail.poster
                    title: detail.title
                    radius: Theme.radiusMl
                    fontSize: Theme.textSmall
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: Theme.spaceSm
                    Heading {
                        Layout.fillWidth: true
                        text: detail.title
                        wrapMode: Text.Wrap
                        font.pixelSize: root.wide ? Theme.textDisplay : Theme.textHeadline
                        font.weight: Font.Bold
                        lineHeight: Theme.lineTight
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: Theme.spaceM
                        Repeater {
                            model: detail.facts
                            delegate: Text {
                                required property string modelData
                                text: modelData
                                textFormat: Text.PlainText
                                color: Theme.secondaryText
                                font.pixelSize: Theme.textSmall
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
                Layout.topMargin: Theme.spaceXl
                Layout.bottomMargin: Theme.spaceXl
                spacing: Theme.spaceSm
                VButton {
                    id: playButton
                    objectName: "playButton"
                    focus: true
                    kind: VButton.Filled
                    iconName: "play_arrow"
                    text: detail.playLabel
                    enabled: detail.playEnabled
                    onClicked: detail.play()
                }
                VButton {
                    visible: !detail.series && detail.resumable
                    kind: VButton.Outlined
                    iconName: "replay"
                    text: "Baştan başla"
                    onClicked: detail.playFromStart()
                }
                VButton {
                    kind: VButton.Outlined
                    iconName: detail.favorite ? "star" : "star_border"
                    text: detail.favorite ? "Favorilerde" : "Favori"
                    onClicked: detail.toggleFavorite()
                }
            }

            Rectangle {
                visible: !detail.series && detail.resumable
                Layout.fillWidth: true
                Layout.bottomMargin: Theme.spaceXl
                height: Theme.progressHeight
                radius: Theme.radiusXs
                color: Theme.raised
                Rectangle { width: parent.width * detail.fraction; height: Theme.progressHeight; radius: Theme.radiusXs; color: Theme.accent }
            }
            LoadingIndicator {
                visible: detail.loading
                running: visible
                Layout.alignment: Qt.AlignHCenter
            }
            BodyText {
                visible: detail.plot.length > 0
                Layout.fillWidth: true
                Layout.bottomMargin: Theme.spaceL
                text: detail.plot
                wrapMode: Text.Wrap
                color: Theme.text
                lineHeight: Theme.lineRelaxed
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Repeater {
                model: detail.credits
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.bottomMargin: Theme.spaceMl
                    spacing: Theme.spaceXxs
                    // Read as one line, the label then its text.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.label + ": " + modelData.text
                    Caption {
                        text: CommonText.upperTr(modelData.label)
                        font.pixelSize: Theme.textLabel
                        font.letterSpacing: Theme.labelTracking
                        font.weight: Font.Bold
                    }
                    Caption {
                        Layout.fillWidth: true
                        text: modelData.text
                        wrapMode: Text.Wrap
                        color: Theme.text
                        lineHeight: Theme.lineRelaxed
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
                Layout.topMargin: Theme.spaceS
                Layout.bottomMargin: Theme.spaceS
                spacing: Theme.spaceS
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
                    Layout.bottomMargin: Theme.spaceS
                    implicitHeight: 88
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.code + " " + modelData.title + ", " + modelData.line
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: detail.playEpisode(modelData.id)
                    background: Rectangle {
                        radius: Theme.radiusL
                        color: tile.modelData.highlighted ? Theme.raised : tile.hovered ? Theme.hoverOverlay : "transparent"
                        border.width: tile.visualFocus ? Theme.ringWidth : 0
                        border.color: Theme.accent
                    }
                    contentItem: RowLayout {
                        spacing: Theme.spaceMl
                        PosterImage {
                            Layout.preferredWidth: 128
                            Layout.preferredHeight: 72
                            Layout.leftMargin: Theme.spaceS
                            source: tile.modelData.image
                            title: tile.modelData.code
                            radius: Theme.radiusMl
                            fontSize: Theme.textCaption
                            backdrop: tile.modelData.highlighted ? Theme.raised : Theme.background
                            Icon {
                                anchors.centerIn: parent
                                name: tile.modelData.watched ? "check_circle" : "play_circle_filled"
                                size: Theme.iconBig
                                color: Theme.onPictureSoft
                            }
                            Rectangle {
                                visible: tile.modelData.fraction > 0
                                anchors.bottom: parent.bottom
                                width: parent.width * tile.modelData.fraction
                                height: Theme.progressHeight
                                radius: Theme.radiusXs
                                color: Theme.accent
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: Theme.spaceHair
                            Caption {
                                text: tile.modelData.line
                                color: tile.modelData.watched ? Theme.success : Theme.secondaryText
                                font.pixelSize: Theme.textCaption
                            }
                            ValueText {
                                Layout.fillWidth: true
                                text: tile.modelData.title
                                elide: Text.ElideRight
                            }
                            Caption {
                                visible: text.length > 0
                                Layout.fillWidth: true
                                text: tile.modelData.plot
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }
    }

    // Transparent top bar with the back arrow only.
    IconButton {
        x: Theme.spaceM
        y: Theme.spaceM
        iconName: "arrow_back"
        tip: "Geri"
        onClicked: root.closeRequested()
    }
}
