// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// A list section's heading, upper-cased letter by letter ("i" becomes "I").
Text {
    property string label
    text: label.toLocaleUpperCase(Qt.locale("C"))
    textFormat: Text.PlainText
    leftPadding: 12
    rightPadding: 12
    topPadding: 20
    bottomPadding: 8
    color: Theme.secondaryText
    font.pixelSize: 11
    font.weight: 600
    font.letterSpacing: 1.2
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
