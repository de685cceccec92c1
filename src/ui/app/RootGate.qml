// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic

// The view of the start-up phase under a stack of pages; pushed pages stay when the phase changes.
FocusScope {
    id: root
    readonly property int view: CommonText.rootView(Session.phase)
    onViewChanged: App.viewShown(view)
    Component.onCompleted: App.viewShown(view)

    StackView {
        id: stack
        anchors.fill: parent
        focus: true
        initialItem: phaseView
        onDepthChanged: Navigator.depth = depth - 1
        Keys.onEscapePressed: event => {
            if (depth > 1) { pop(); event.accepted = true }
        }
    }

    Loader {
        id: phaseView
        focus: true
        sourceComponent: root.view === RootView.FirstRun ? firstRun
                       : root.view === RootView.Shell ? shell
                       : root.view === RootView.Error ? errorView : splash
        onLoaded: if (stack.depth === 1) phaseView.forceActiveFocus()
    }

    Component { id: splash; SplashView {} }
    Component { id: firstRun; PlaylistsScreen { firstRun: true } }
    Component { id: shell; HomeShell {} }
    Component { id: errorView; ErrorView {} }
    Component { id: playlistsPage; PlaylistsScreen { firstRun: false } }
    Component { id: editPage; EditPlaylistScreen {} }
    Component { id: categoryPage; CategoryManager {} }

    Connections {
        target: Navigator
        function onPushRequested(page, properties) {
            stack.push(page === PushedPage.EditPlaylist ? editPage
                       : page === PushedPage.CategoryManager ? categoryPage : playlistsPage, properties)
        }
        function onPopRequested() {
            if (stack.depth > 1) stack.pop()
            if (stack.depth === 1) phaseView.forceActiveFocus()
        }
    }
}
