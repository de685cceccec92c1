// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// A list section's heading, upper-cased by the Turkish rules ("i" becomes "İ").
Text {
    property string label
    text: CommonText.upperTr(label)
    textFormat: Text.PlainText
    leftPadding: Theme.spaceM
    rightPadding: Theme.spaceM
    topPadding: Theme.spaceXl
    bottomPadding: Theme.spaceS
    color: Theme.secondaryText
    font.pixelSize: Theme.textLabel
    font.weight: Font.DemiBold
    font.letterSpacing: Theme.labelTracking
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
