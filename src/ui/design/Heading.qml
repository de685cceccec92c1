// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// A screen's, section's or dialog's title: read as a heading.
Text {
    textFormat: Text.PlainText
    color: Theme.text
    font.pixelSize: Theme.textTitle
    font.weight: Font.ExtraBold
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
