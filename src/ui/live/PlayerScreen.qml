// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The full-screen live player over the whole window: the video, buffering and error states, and
// an overlay that hides itself 4 s after the last action. Arrows and channel keys step, Enter
// toggles the overlay (or retries after an error), Esc closes; digits tune by number and
// Backspace returns to the channel watched before.
FocusScope {
    id: page
    required property LiveViewModel vm
    required property NumberTuner tuner
    readonly property Item videoHost: host
    readonly property bool shown: pm.shown
    readonly property LivePlayerViewModel controller: pm
    objectName: "playerPage"
    visible: pm.shown
    Accessible.role: Accessible.Pane
    Accessible.name: vm.currentName

    LivePlayerViewModel {
        id: pm
        onCloseRequested: page.close()
        onTracksRequested: page.openTracks()
    }
    function open() { pm.open(); page.forceActiveFocus() }
    function close() { if (tracks.opened) tracks.close(); pm.close() }
    function openTracks() { pm.tracksOpened(); tracks.open() }

    Keys.onPressed: event => {
        event.accepted = page.tuner.keyPressed(event.key, event.isAutoRepeat)
                         || pm.keyPressed(event.key, event.isAutoRepeat)
    }

    Rectangle { anchors.fill: parent; color: Theme.black }
    PointerShield {}
    Item {
        id: host
        anchors.fill: parent
        Accessible.role: Accessible.Animation
        Accessible.name: page.vm.currentName
    }
    LoadingIndicator {
        anchors.centerIn: parent
        visible: page.vm.buffering && page.vm.playerError.length === 0
        running: visible
        palette.dark: Theme.accent
    }

    // Taps toggle the overlay; a vertical swipe of more than 60 steps.
    MouseArea {
        anchors.fill: parent
        property real lastY: 0
        property bool dragged: false
        onPressed: mouse => { lastY = mouse.y; dragged = false; pm.dragStarted() }
        onPositionChanged: mouse => {
            pm.dragMoved(mouse.y - lastY)
            if (Math.abs(mouse.y - lastY) > 0) dragged = true
            lastY = mouse.y
        }
        onReleased: if (dragged) pm.dragEnded(); else pm.toggle()
    }

    ColumnLayout {
        anchors.centerIn: parent
        visible: page.vm.playerError.length > 0
        spacing: Theme.spaceM
        Caption {
            Layout.alignment: Qt.AlignHCenter
            text: page.vm.playerError
            color: Theme.text
            font.pixelSize: Theme.textTitle
        }
        VButton {
            Layout.alignment: Qt.AlignHCenter
            text: "Tekrar dene"
            onClicked: page.vm.retry()
        }
    }

    Item {
        id: overlay
        anchors.fill: parent
        opacity: pm.overlayVisible ? 1 : 0
        enabled: pm.overlayVisible
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: Theme.changeMs } }

        Rectangle {
            width: parent.width
            height: top.implicitHeight + 56
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.playerTopFade }
                GradientStop { position: 1; color: "transparent" }
            }
            RowLayout {
                id: top
                x: Theme.spaceL
                y: Theme.spaceL
                width: parent.width - 2 * Theme.spaceL
                IconButton { iconName: "arrow_back"; tip: "Kapat"; onClicked: page.close() }
                // How far behind the live edge, once the user paused or went back.
                Rectangle {
                    objectName: "liveBadge"
                    Layout.leftMargin: Theme.spaceS
                    implicitWidth: badgeLabel.implicitWidth + 2 * Theme.spaceS
                    implicitHeight: badgeLabel.implicitHeight + Theme.spaceXxs * 2
                    radius: Theme.radiusXs
                    color: pm.behind ? Theme.raised : Theme.live
                    Accessible.role: Accessible.StaticText
                    Accessible.name: pm.behind ? "Canlı yayının " + pm.badgeText.slice(1) + " gerisinde" : "Canlı"
                    ValueText {
                        id: badgeLabel
                        anchors.centerIn: parent
                        text: pm.badgeText
                        font.pixelSize: Theme.textCaption
                        font.weight: Font.Bold
                        color: Theme.white
                        Accessible.ignored: true
                    }
                }
                VButton {
                    objectName: "returnToLive"
                    visible: pm.behind
                    text: "Canlıya dön"
                    onClicked: pm.returnToLive()
                }
                Item { Layout.fillWidth: true }
                IconButton { iconName: "keyboard_arrow_up"; tip: "Önceki kanal"; onClicked: pm.step(-1) }
                IconButton { iconName: "keyboard_arrow_down"; tip: "Sonraki kanal"; onClicked: pm.step(1) }
                IconButton { iconName: "subtitles"; tip: "Ses ve altyazı"; onClicked: page.openTracks() }
            }
        }
        Rectangle {
            visible: page.vm.currentId.length > 0
            anchors.bottom: parent.bottom
            width: parent.width
            height: bottom.implicitHeight + 68
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Theme.playerBottomFade }
            }
            RowLayout {
                id: bottom
                x: Theme.spaceXxl
                width: parent.width - 2 * Theme.spaceXxl
                anchors.bottom: parent.bottom
                anchors.bottomMargin: Theme.spaceXl
                spacing: Theme.spaceL
                ChannelLogo {
                    Layout.alignment: Qt.AlignBottom
                    size: 56
                    logo: page.vm.currentLogo
                    initials: page.vm.currentInitials
                    displayName: page.vm.currentName
                }
                GuidePanel {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBottom
                    compact: true
                    channelId: page.vm.currentId
                }
            }
        }
    }

    NumberBadge {
        tuner: page.tuner
        anchors.right: parent.right
        anchors.rightMargin: Theme.spaceXxl
        y: Theme.spaceL + Theme.barHeight
    }

    TracksSheet {
        id: tracks
        objectName: "tracksSheet"
        player: page.vm.mediaPlayer
        onClosed: { pm.tracksClosed(); if (page.shown) page.forceActiveFocus() }
    }
}
