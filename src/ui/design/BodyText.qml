// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// Running text under a title: explanations, hints, a row's second line.
Text {
    textFormat: Text.PlainText
    color: Theme.secondaryText
    font.pixelSize: Theme.textBody
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
