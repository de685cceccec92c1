// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// One Material Icons glyph by its ligature name; decoration only, so screen readers skip it.
Text {
    property string name
    property int size: Theme.iconXl
    text: name
    font.family: Theme.iconFont
    font.pixelSize: size
    color: Theme.secondaryText
    textFormat: Text.PlainText
    renderType: Text.QtRendering
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignHCenter
    Accessible.ignored: true
}
