// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// While on screen, asks every 5 s whether a playlist was added for this device elsewhere.
Item {
    width: 0
    height: 0
    Timer {
        interval: 5000
        repeat: true
        running: parent.visible
        onTriggered: Session.checkRemotePlaylists()
    }
}
