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

    Rectangle { anchors.fill: parent; color: Theme.black }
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

    LoadingIndicator {
        anchors.centerIn: parent
        visible: root.vm.buffering && root.vm.errorText.length === 0
        running: visible
    }

    ColumnLayout {
        anchors.centerIn: parent
        z: 2
        visible: root.vm.errorText.length > 0
        spacing: Theme.spaceMl
        Icon { name: "error_outline"; size: Theme.iconHuge; color: Theme.error; Layout.alignment: Qt.AlignHCenter }
        BodyText {
            Layout.maximumWidth: Theme.messageMaxWidth
            text: root.vm.errorText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.text
        }
        VButton {
            Layout.alignment: Qt.AlignHCenter
            kind: VButton.Filled
            text: "Tekrar dene"
            onClicked: root.vm.retry()
        }
    }

    Item {
        id: overlay
        anchors.fill: parent
        opacity: root.vm.controlsVisible ? 1 : 0
        enabled: root.vm.controlsVisible
        Behavior on opacity { NumberAnimation { duration: Theme.changeMs } }

        Rectangle {
            width: parent.width
            height: 140
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.topFade }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 180
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Theme.bottomFade }
            }
        }
        RowLayout {
            x: Theme.spaceL
            y: Theme.spaceL
            width: parent.width - 2 * Theme.spaceL
            spacing: Theme.spaceM
            IconButton { iconName: "arrow_back"; tip: "Kapat"; focusPolicy: Qt.NoFocus; onClicked: root.vm.close() }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spaceHair
                ValueText {
                    Layout.fillWidth: true
                    text: root.vm.title
                    elide: Text.ElideRight
                    font.pixelSize: Theme.textTitle
                    font.weight: Font.Bold
                }
                Caption {
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: root.vm.subtitle
                    elide: Text.ElideRight
                }
            }
        }
        // The error panel takes the centre when it shows.
        RowLayout {
            anchors.centerIn: parent
            visible: root.vm.errorText.length === 0
            spacing: Theme.spaceHuge
            IconButton { iconName: "replay_10"; tip: "10 sn geri"; focusPolicy: Qt.NoFocus; onClicked: root.vm.seekBy(-10) }
            RoundButton {
                implicitWidth: Theme.playButtonSize
                implicitHeight: Theme.playButtonSize
                focusPolicy: Qt.NoFocus
                Accessible.name: root.vm.playing ? "Duraklat" : "Oynat"
                // The pointer may rest on the button while the overlay fades out.
                ToolTip.visible: hovered && enabled
                ToolTip.text: Accessible.name
                onClicked: root.vm.togglePlay()
                background: Rectangle { radius: Theme.playButtonSize / 2; color: Theme.accent }
                contentItem: Icon { name: root.vm.playing ? "pause" : "play_arrow"; size: Theme.iconHuge; color: Theme.accentInk }
            }
            IconButton { iconName: "forward_10"; tip: "10 sn ileri"; focusPolicy: Qt.NoFocus; onClicked: root.vm.seekBy(10) }
        }
        RowLayout {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.spaceXl
            x: Theme.spaceXxl
            width: parent.width - 2 * Theme.spaceXxl
            spacing: Theme.spaceMl
            TimeText { text: root.vm.elapsedText }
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
            TimeText { text: root.vm.remainingText }
            VButton {
                visible: root.vm.hasNext
                kind: VButton.Text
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
        anchors.margins: Theme.spaceXxl
        anchors.bottomMargin: 96
        width: Theme.popoverWidth
        height: bannerColumn.implicitHeight + Theme.spaceHuge
        radius: Theme.radiusXl
        color: Theme.floating
        ColumnLayout {
            id: bannerColumn
            anchors.fill: parent
            anchors.margins: Theme.spaceL
            spacing: Theme.spaceXs
            Caption {
                text: root.vm.countdownText
            }
            ValueText {
                Layout.fillWidth: true
                text: root.vm.nextSubtitle
                elide: Text.ElideRight
                font.weight: Font.Bold
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: Theme.spaceS
                VButton { kind: VButton.Text; text: "İptal"; focusPolicy: Qt.NoFocus; onClicked: root.vm.cancelCountdown() }
                VButton { kind: VButton.Filled; text: "Şimdi oynat"; focusPolicy: Qt.NoFocus; onClicked: root.vm.next() }
            }
        }
    }

    component TimeText: Caption {
        color: Theme.text
        font.family: Theme.monoFont
    }
}
