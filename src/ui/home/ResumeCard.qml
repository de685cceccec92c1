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

    implicitWidth: 210
    implicitHeight: 118 + 8 + 40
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
        width: 210
        height: 118
        PosterImage {
            anchors.fill: parent
            visible: card.image.length > 0
            source: card.image
            title: card.title
            radius: 14
            fontSize: 15
        }
        Rectangle {
            anchors.fill: parent
            visible: card.image.length === 0
            radius: 14
            color: PosterLook.tintFor(card.title)
            Text {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                text: card.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.text
                font.pixelSize: 17
                font.bold: true
            }
        }
        Icon {
            anchors.centerIn: parent
            name: "play_circle_filled"
            size: 36
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        Rectangle {
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.leftMargin: 6
            width: (parent.width - 12) * Math.min(1, card.fraction)
            height: 4
            radius: 2
            color: Theme.accent
        }
        FocusRing { ringRadius: 14; shown: card.activeFocus }
    }
    ColumnLayout {
        y: 126
        width: 210
        spacing: 2
        Text {
            Layout.fillWidth: true
            text: card.line
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.text
            font.pixelSize: 13
            font.weight: 600
        }
        Text {
            text: card.remaining
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 12
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => card.menuRequested(card.mapToItem(null, point.position))
    }
}
