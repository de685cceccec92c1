// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// One "Devam et" card, 210 wide: the thumbnail with a play mark and the progress, then the line
// and the time left. A click opens the details; the menu key or a right click asks for the menu.
AbstractButton {
    id: card
    property string image
    property string title
    property string line
    property string remaining
    property real fraction: 0
    signal menuRequested(point at)

    // The picture is 16:9; two lines of text below it.
    readonly property int pictureWidth: 210
    readonly property int pictureHeight: 118
    implicitWidth: pictureWidth
    implicitHeight: pictureHeight + Theme.spaceS + 40
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: line + ", " + remaining
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onMenuPressed: menuRequested(Qt.point(-1, -1))
    onPressAndHold: menuRequested(Qt.point(-1, -1))
    contentItem: null
    background: null

    Item {
        width: card.pictureWidth
        height: card.pictureHeight
        PosterImage {
            anchors.fill: parent
            visible: card.image.length > 0
            source: card.image
            title: card.title
            radius: Theme.radiusLx
            fontSize: Theme.textBody
        }
        Rectangle {
            anchors.fill: parent
            visible: card.image.length === 0
            radius: Theme.radiusLx
            color: PosterLook.tintFor(card.title)
            ValueText {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: Theme.spaceM
                text: card.title
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: Theme.textTitle
                font.weight: Font.Bold
            }
        }
        Icon {
            anchors.centerIn: parent
            name: "play_circle_filled"
            size: Theme.iconBig
            color: Theme.onPictureDim
        }
        Rectangle {
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.leftMargin: Theme.spaceXs
            width: (parent.width - 2 * Theme.spaceXs) * Math.min(1, card.fraction)
            height: Theme.progressHeight
            radius: Theme.radiusXs
            color: Theme.accent
        }
        FocusRing { ringRadius: Theme.radiusLx; shown: card.activeFocus }
    }
    ColumnLayout {
        y: card.pictureHeight + Theme.spaceS
        width: card.pictureWidth
        spacing: Theme.spaceHair
        ValueText {
            Layout.fillWidth: true
            text: card.line
            elide: Text.ElideRight
            font.pixelSize: Theme.textSmall
        }
        Caption {
            text: card.remaining
            font.pixelSize: Theme.textCaption
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => card.menuRequested(card.mapToItem(null, point.position))
    }
}
