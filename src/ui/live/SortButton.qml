// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor

// Switches the live list between the provider's order and A-Z.
IconButton {
    required property LiveViewModel vm
    iconName: "sort_by_alpha"
    iconColor: vm.sortActive ? Theme.accent : Theme.secondaryText
    tip: vm.sortTip
    onClicked: vm.toggleSort()
}
