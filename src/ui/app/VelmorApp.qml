// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Templates as T

// The application root: the window the launcher loads. It starts hidden; App.start sizes,
// centres and shows it, creates the state objects, and then the root view appears.
Window {
    id: window
    property var launchArguments: []
    visible: false
    width: 1280
    height: 800
    title: "Velmor"
    color: Theme.background
    Behavior on color { ColorAnimation { duration: Theme.changeMs; easing.type: Easing.Linear } }

    Component.onCompleted: App.start(window, launchArguments)

    Loader {
        anchors.fill: parent
        active: App.started
        focus: true
        sourceComponent: RootGate {}
    }
    // A list file dropped anywhere on the window becomes a playlist of this device.
    DropArea {
        anchors.fill: parent
        enabled: App.started
        onEntered: drag => drag.accepted = drag.hasUrls && App.hasListFile(drag.urls)
        onDropped: drop => {
            if (!drop.hasUrls || !App.hasListFile(drop.urls)) return
            drop.acceptProposedAction()
            App.openListFiles(drop.urls)
        }
    }
    // Above pages, sheets and dialogs alike.
    ToastView { parent: T.Overlay.overlay }
    Connections {
        target: Session
        function onNotice(text) { ToastHost.showToast(text) }
    }
}
