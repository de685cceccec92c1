// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// A poster from its address, or the tinted placeholder with the title while it loads, when it
// fails and when there is none. Posters come through the poster provider: decoded off the UI
// thread no wider than they are drawn (at most 360 px) and kept decoded in a bounded memory cache.
Item {
    id: root
    property string source
    property string title
    property real radius: Theme.radiusMl
    property int fontSize: Theme.textBody
    property color backdrop: Theme.background
    readonly property bool ready: picture.status === Image.Ready
    readonly property color tint: PosterLook.tintFor(title)
    // Asked for once the card has stayed in view for a moment: a fast scroll through a large grid
    // passes thousands of cards (and reuses each card for many of them), and downloading and
    // decoding each of them costs frames. The picture shows only while it is the current one.
    property string settled
    onSourceChanged: settleSoon()
    Component.onCompleted: settleSoon()
    // A poster already decoded at this width shows at once.
    function settleSoon() {
        if (PosterLook.hasPoster(source, decoded)) {
            settle.stop()
            settled = source
        } else if (source.length > 0) {
            settle.restart()
        }
    }
    // Steps of 60 px keep a resize from decoding the picture again for every pixel.
    readonly property int decoded: Math.min(PosterLook.decodeWidth(), Math.max(60, Math.ceil(width / 60) * 60))
    Timer {
        id: settle
        interval: 150
        onTriggered: root.settled = root.source
    }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        visible: !root.ready
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: root.tint }
            GradientStop { position: 1; color: PosterLook.shadeOf(root.tint) }
        }
        ValueText {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.spaceSm
            text: root.title
            font.pixelSize: root.fontSize
            font.weight: Font.Bold
            lineHeight: Theme.lineTight
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
    Image {
        id: picture
        anchors.fill: parent
        visible: root.ready
        source: root.settled === root.source ? PosterLook.posterSource(root.source) : ""
        // The provider keeps the decoded copies; a second cache here would hold them twice.
        cache: false
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: root.decoded
    }
    // Rounded corners over the picture without an effect: a ring in the colour behind the poster
    // whose inner edge is the rounded box.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -root.radius
        visible: root.ready && root.radius > 0
        radius: root.radius * 2
        color: "transparent"
        border.width: root.radius
        border.color: root.backdrop
    }
}
