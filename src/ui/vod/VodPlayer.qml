// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The full-screen movie and episode player: the picture, the overlay with title, seek buttons and
// slider, the buffering and error layers and the next-episode banner. Keys go to the model first,
// so the slider never takes Left and Right.
FocusScope {
    id: root
    signal closed()
    readonly property VodPlayerViewModel vm: session.model

    VodPlayerSession {
        id: session
        onFinished: root.closed()
    }
    Component.onCompleted: { session.showIn(picture); session.start(); forceActiveFocus() }

    Rectangle { anchors.fill: parent; color: "black" }
    PointerShield {}
    Item { id: picture; anchors.fill: parent }

    Keys.priority: Keys.BeforeItem
    Keys.onPressed: (event) => { event.accepted = root.vm.key(event.key, event.isAutoRepeat) }

    // One tap toggles the overlay, two seek by the half they land on.
    TapHandler {
        gesturePolicy: TapHandler.WithinBounds
        onSingleTapped: root.vm.tap()
        onDoubleTapped: (point) => root.vm.doubleTap(point.position.x, root.width)
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: root.vm.buffering && root.vm.errorText.length === 0
        running: visible
    }

    ColumnLayout {
        anchors.centerIn: parent
        z: 2
        visible: root.vm.errorText.length > 0
        spacing: 14
        Icon { name: "error_outline"; size: 40; color: Theme.error; Layout.alignment: Qt.AlignHCenter }
        Text {
            Layout.maximumWidth: 520
            text: root.vm.errorText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.text
            font.pixelSize: 16
        }
        VButton {
            Layout.alignment: Qt.AlignHCenter
            kind: "filled"
            text: "Tekrar dene"
            onClicked: root.vm.retry()
        }
    }

    Item {
        id: overlay
        anchors.fill: parent
        opacity: root.vm.controlsVisible ? 1 : 0
        enabled: root.vm.controlsVisible
        Behavior on opacity { NumberAnimation { duration: 200 } }

        Rectangle {
            width: parent.width
            height: 140
            gradient: Gradient {
                GradientStop { position: 0; color: "#B0000000" }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 180
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: "#C0000000" }
            }
        }
        RowLayout {
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
            IconButton { iconName: "arrow_back"; tip: "Kapat"; focusPolicy: Qt.NoFocus; onClicked: root.vm.close() }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: root.vm.title
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.text
                    font.pixelSize: 18
                    font.bold: true
                }
                Text {
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: root.vm.subtitle
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.secondaryText
                    font.pixelSize: 14
                }
            }
        }
        // The error panel takes the centre when it shows.
        RowLayout {
            anchors.centerIn: parent
            visible: root.vm.errorText.length === 0
            spacing: 36
            IconButton { iconName: "replay_10"; tip: "10 sn geri"; focusPolicy: Qt.NoFocus; onClicked: root.vm.seekBy(-10) }
            RoundButton {
                implicitWidth: 72
                implicitHeight: 72
                focusPolicy: Qt.NoFocus
                Accessible.name: root.vm.playing ? "Duraklat" : "Oynat"
                // The pointer may rest on the button while the overlay fades out.
                ToolTip.visible: hovered && enabled
                ToolTip.text: Accessible.name
                onClicked: root.vm.togglePlay()
                background: Rectangle { radius: 36; color: Theme.accent }
                contentItem: Icon { name: root.vm.playing ? "pause" : "play_arrow"; size: 40; color: Theme.accentInk }
            }
            IconButton { iconName: "forward_10"; tip: "10 sn ileri"; focusPolicy: Qt.NoFocus; onClicked: root.vm.seekBy(10) }
        }
        RowLayout {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            x: 24
            width: parent.width - 48
            spacing: 14
            Text {
                text: root.vm.elapsedText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 13
                font.family: Theme.monoFont
            }
            Slider {
                id: slider
                Layout.fillWidth: true
                from: 0
                to: root.vm.sliderMax
                value: root.vm.sliderValue
                enabled: root.vm.sliderEnabled
                focusPolicy: Qt.NoFocus
                Accessible.name: "Konum"
                onPressedChanged: pressed ? root.vm.startDrag() : root.vm.endDrag(value)
                onMoved: root.vm.moveDrag(value)
            }
            Text {
                text: root.vm.remainingText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 13
                font.family: Theme.monoFont
            }
            VButton {
                visible: root.vm.hasNext
                kind: "text"
                iconName: "skip_next"
                text: "Sonraki bölüm"
                focusPolicy: Qt.NoFocus
                onClicked: root.vm.next()
            }
        }
    }

    Rectangle {
        objectName: "nextBanner"
        visible: root.vm.countdown >= 0
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        anchors.bottomMargin: 96
        width: 320
        height: bannerColumn.implicitHeight + 32
        radius: 16
        color: Theme.floating
        ColumnLayout {
            id: bannerColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 6
            Text {
                text: root.vm.countdownText
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pixelSize: 13
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                Layout.fillWidth: true
                text: root.vm.nextSubtitle
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.text
                font.bold: true
                font.pixelSize: 15
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                VButton { kind: "text"; text: "İptal"; focusPolicy: Qt.NoFocus; onClicked: root.vm.cancelCountdown() }
                VButton { kind: "filled"; text: "Şimdi oynat"; focusPolicy: Qt.NoFocus; onClicked: root.vm.next() }
            }
        }
    }
}
