// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic

// One grid cell: the 2:3 poster with the favourite star and the progress bar, then the title and
// the subtitle. One focus stop; Enter, Space or a click opens it, the menu key or a right click
// asks for its menu.
AbstractButton {
    id: card
    property string image
    property string title
    property string subtitle
    property real progress: 0
    property bool favorite: false
    signal menuRequested(point at)

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: subtitle.length > 0 ? title + ", " + subtitle : title
    Keys.onReturnPressed: card.clicked()
    Keys.onEnterPressed: card.clicked()
    Keys.onMenuPressed: card.menuRequested(Qt.point(-1, -1))
    scale: activeFocus ? 1.06 : 1
    z: activeFocus ? 2 : 0
    Behavior on scale { NumberAnimation { duration: Theme.fastMs } }

    contentItem: null
    Item {
        anchors.fill: parent
        PosterImage {
            id: poster
            width: parent.width
            height: parent.width * VMetrics.posterAspect
            source: card.image
            title: card.title
            radius: Theme.radiusMl
            fontSize: Theme.textBody
            Icon {
                visible: card.favorite
                name: "star"
                size: Theme.iconM
                color: Theme.accent
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: Theme.spaceXs
                style: Text.Raised
                styleColor: Theme.textShadow
            }
            Rectangle {
                visible: card.progress > 0
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: Theme.spaceXxs
                anchors.rightMargin: Theme.spaceXxs
                height: Theme.progressHeight
                radius: Theme.radiusXs
                color: Theme.pictureShade
                Rectangle {
                    width: parent.width * Math.min(1, card.progress)
                    height: parent.height
                    radius: Theme.radiusXs
                    color: Theme.accent
                }
            }
        }
        ValueText {
            id: titleText
            y: poster.height + Theme.spaceXs // with 2 px of air below: VMetrics.cardTextGap
            width: parent.width
            text: card.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: VMetrics.cardTitleSize
            Accessible.ignored: true
        }
        Caption {
            id: subtitleText
            visible: card.subtitle.length > 0
            anchors.top: titleText.bottom
            anchors.topMargin: 1
            width: parent.width
            text: card.subtitle
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: VMetrics.cardSubtitleSize
            Accessible.ignored: true
        }
    }
    // As tall as what the card shows, not as its cell: a row gives every card the same height.
    background: Rectangle {
        width: card.width
        height: Math.min(card.height, (subtitleText.visible ? subtitleText.y + subtitleText.height
                                                            : titleText.y + titleText.height) + 4)
        radius: Theme.radiusMl
        visible: card.hovered
        color: Theme.hoverOverlay
    }
    // Over the poster, not under it: the ring hugs the picture.
    FocusRing {
        width: card.width
        height: card.width * VMetrics.posterAspect
        anchors.fill: undefined
        ringRadius: Theme.radiusMl
        shown: card.activeFocus
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => card.menuRequested(card.mapToItem(null, point.position))
    }
    onPressAndHold: card.menuRequested(Qt.point(-1, -1))
}
