// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic

// A language choice: the options in their order, a check before the current one.
VDialog {
    id: choice
    required property AccountViewModel vm
    property var options: []
    property string current
    property int which
    function choose(title: string, options: var, current: string, which: int): void {
        choice.title = title
        choice.options = options
        choice.current = current
        choice.which = which
        open()
    }
    onOpened: choiceList.itemAt(0).forceActiveFocus()
    Column {
        width: Theme.popoverWidth
        spacing: Theme.spaceHair
        Repeater {
            id: choiceList
            model: choice.options
            delegate: ChoiceRow {
                required property var modelData
                required property int index
                width: parent.width
                text: modelData.label
                chosen: modelData.key === choice.current
                KeyNavigation.down: choiceList.itemAt(index + 1)
                KeyNavigation.up: choiceList.itemAt(index - 1)
                onPicked: {
                    choice.close()
                    if (choice.which === TrackKind.Audio) choice.vm.setAudioLang(modelData.key)
                    else choice.vm.setSubtitleLang(modelData.key)
                }
            }
        }
    }

    // An option of a choice: a radio button whose check mark shows the current value.
    component ChoiceRow: RadioButton {
        id: choiceRow
        property bool chosen: false
        // Picked, by any way of pressing (the accessible action reports no click).
        signal picked()
        height: 48
        autoExclusive: false
        checked: chosen
        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        indicator: null
        onCheckedChanged: {
            if (checked === chosen) return
            checked = Qt.binding(() => choiceRow.chosen)
            picked()
        }
        // The current option does not change its state; choosing it again just closes.
        onClicked: if (chosen) picked()
        Keys.onReturnPressed: choiceRow.clicked()
        Keys.onEnterPressed: choiceRow.clicked()
        background: OptionBackground { owner: choiceRow }
        contentItem: OptionBody { owner: choiceRow; mark: true; bold: choiceRow.chosen }
    }

    component OptionBackground: Rectangle {
        property var owner
        radius: Theme.radiusMl
        color: owner.hovered ? Theme.hoverOverlay : "transparent"
        // Dialogs are opened from the keyboard as often as not: the ring follows the focus.
        FocusRing { shown: parent.owner.activeFocus; ringRadius: Theme.radiusMl }
    }

    component OptionBody: Row {
        id: optionBody
        property var owner
        property bool mark: false
        property bool bold: false
        property color textColor: Theme.text
        spacing: Theme.spaceM
        leftPadding: Theme.spaceS
        Icon {
            visible: optionBody.mark
            anchors.verticalCenter: parent.verticalCenter
            name: "check"
            size: Theme.iconM
            color: Theme.accent
            opacity: optionBody.bold ? 1 : 0
        }
        BodyText {
            anchors.verticalCenter: parent.verticalCenter
            text: optionBody.owner.text
            color: optionBody.textColor
            font.weight: optionBody.bold ? Font.Bold : Font.Normal
        }
    }
}
