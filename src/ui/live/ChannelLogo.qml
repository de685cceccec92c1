// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// A channel's logo in a square, or its initials on a colour of its own when there is no usable
// logo. The image is decoded at the pixels it is drawn with and comes through the poster provider
// (its byte and time limits, its disk and memory caches).
Item {
    id: root
    property string logo
    property string initials
    property string displayName
    property real size: 42
    readonly property bool showImage: logo.length > 0 && image.status !== Image.Error
    width: size
    height: size
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: 0.24 * root.size
        color: root.showImage ? Theme.raised : ChannelLook.initialsColor(root.displayName)
        ValueText {
            visible: !root.showImage
            anchors.centerIn: parent
            text: root.initials
            font.weight: Font.Bold
            font.pixelSize: Math.max(1, 0.34 * root.size)
        }
        Image {
            id: image
            anchors.fill: parent
            anchors.margins: 3
            visible: root.showImage && status === Image.Ready
            source: ChannelLook.logoSource(root.logo)
            asynchronous: true
            // The provider keeps the decoded copies; a second cache here would hold them twice.
            cache: false
            smooth: false
            fillMode: Image.PreserveAspectFit
            readonly property int decoded: ChannelLook.decodeSize(root.size, Screen.devicePixelRatio)
            sourceSize.width: decoded
            sourceSize.height: decoded
        }
    }
}
