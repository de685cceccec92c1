// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// The product mark: "Ve" in the text colour, "lmor" in amber.
Text {
    property int size: Theme.iconXxl
    textFormat: Text.StyledText
    text: "<font color='" + Theme.text + "'>Ve</font><font color='" + Theme.accent + "'>lmor</font>"
    font.pixelSize: size
    font.weight: Font.ExtraBold
    font.letterSpacing: Theme.brandTracking
    Accessible.role: Accessible.StaticText
    Accessible.name: "Velmor"
}
