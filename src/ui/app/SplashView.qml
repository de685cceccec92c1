// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// While start-up runs: the product mark, centred.
FocusScope {
    Rectangle { anchors.fill: parent; color: Theme.background }
    BrandMark {
        anchors.centerIn: parent
        size: Theme.iconHuge
    }
}
