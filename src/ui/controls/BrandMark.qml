// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// The product mark: "Ve" in the text colour, "lmor" in amber.
Text {
    property int size: 26
    textFormat: Text.StyledText
    text: "<font color='" + Theme.text + "'>Ve</font><font color='" + Theme.accent + "'>lmor</font>"
    font.pixelSize: size
    font.weight: 800
    font.letterSpacing: -0.5
    Accessible.role: Accessible.StaticText
    Accessible.name: "Velmor"
}
