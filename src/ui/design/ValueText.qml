// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// A name or value that stands out in its row: a row's title, a fact's value.
Text {
    textFormat: Text.PlainText
    color: Theme.text
    font.pixelSize: Theme.textBody
    font.weight: Font.DemiBold
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
