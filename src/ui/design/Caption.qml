// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// Small supporting text: counts, times, a tile's detail line.
Text {
    textFormat: Text.PlainText
    color: Theme.secondaryText
    font.pixelSize: Theme.textSmall
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
