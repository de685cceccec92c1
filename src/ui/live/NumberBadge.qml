// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// The channel number being typed ("12_"), or "Kanal 123 yok", while there is one.
Rectangle {
    id: badge
    required property NumberTuner tuner
    objectName: "numberBadge"
    visible: tuner.text.length > 0
    width: label.implicitWidth + 2 * Theme.spaceXl
    height: label.implicitHeight + 2 * Theme.spaceSm
    radius: Theme.radiusL
    color: Theme.floating
    border.color: badge.tuner.missing ? Theme.error : Theme.border
    border.width: Theme.hairline
    Accessible.role: Accessible.StaticText
    Accessible.name: tuner.text
    Heading {
        id: label
        anchors.centerIn: parent
        text: badge.tuner.text
        font.pixelSize: badge.tuner.typing ? Theme.textDisplay : Theme.textTitle
        Accessible.ignored: true
        color: badge.tuner.missing ? Theme.error : Theme.text
    }
}
