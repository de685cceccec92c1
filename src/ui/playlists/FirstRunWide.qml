// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// First run on a wide window: adding from a phone by QR code on the left, the form on the right.
FocusScope {
    id: root
    property Component tiles
    property Component form
    property Component note
    readonly property string link: Session.activationLink

    RowLayout {
        id: top
        x: 40
        y: 24
        width: parent.width - 80
        BrandMark { size: 30 }
        RemotePlaylistWatcher {}
        Item { Layout.fillWidth: true }
        Pill {
            visible: Session.offline
            text: "Çevrimdışı"
            textColor: Theme.secondaryText
        }
    }

    RowLayout {
        anchors.top: top.bottom
        anchors.topMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        x: 40
        width: parent.width - 80
        spacing: 28

        // As tall as its content, scrolling when the window is shorter.
        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.preferredHeight: Math.min(phone.implicitHeight + 56, parent.height)
            Layout.preferredWidth: (parent.width - 28) * 5 / 11
            radius: 20
            color: Theme.panel
            border.width: 1
            border.color: Theme.border
            Flickable {
                id: leftFlick
                anchors.fill: parent
                anchors.margins: 28
                contentHeight: phone.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ColumnLayout {
                    id: phone
                    width: leftFlick.width
                    spacing: 14
                    Text {
                        Layout.fillWidth: true
                        text: "Telefonla ekle"
                        textFormat: Text.PlainText
                        color: Theme.text
                        font.pixelSize: 24
                        font.weight: 800
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "QR kodu telefonunun kamerasıyla okut, açılan sayfada anahtarı girip playlistini ekle. Bu ekran kendiliğinden güncellenir."
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        color: Theme.secondaryText
                        font.pixelSize: 15
                        lineHeight: 1.3
                    }
                    RowLayout {
                        Layout.topMargin: 8
                        Layout.fillWidth: true
                        spacing: 22
                        Rectangle {
                            Layout.preferredWidth: 170
                            Layout.preferredHeight: 170
                            Layout.alignment: Qt.AlignTop
                            radius: 14
                            color: "white"
                            QrCode {
                                anchors.fill: parent
                                anchors.margins: 10
                                text: root.link
                                color: "black"
                                Accessible.role: Accessible.Graphic
                                Accessible.name: "QR kodu"
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            spacing: 4
                            Caption { text: "CİHAZ ID" }
                            Text {
                                Layout.fillWidth: true
                                Layout.preferredHeight: 36
                                text: PlaylistText.valueOrDash(Session.deviceCode)
                                textFormat: Text.PlainText
                                color: Theme.text
                                font.family: Theme.monoFont
                                font.pixelSize: 26
                                font.weight: 800
                                font.letterSpacing: 1.5
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 12
                                verticalAlignment: Text.AlignVCenter
                                Accessible.role: Accessible.StaticText
                                Accessible.name: "Cihaz ID: " + text
                            }
                            Caption { text: "ANAHTAR"; Layout.topMargin: 10 }
                            Text {
                                Layout.fillWidth: true
                                Layout.preferredHeight: 46
                                text: PlaylistText.valueOrDash(Session.deviceKey)
                                textFormat: Text.PlainText
                                color: Theme.accent
                                font.family: Theme.monoFont
                                font.pixelSize: 34
                                font.weight: 800
                                font.letterSpacing: 6
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 12
                                maximumLineCount: 1
                                verticalAlignment: Text.AlignVCenter
                                Accessible.role: Accessible.StaticText
                                Accessible.name: "Anahtar: " + text
                            }
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: PlaylistText.linkLabel(root.link)
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        color: Theme.secondaryText
                        font.pixelSize: 14
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }

        Flickable {
            id: rightFlick
            Layout.fillHeight: true
            Layout.fillWidth: true
            contentHeight: right.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: right
                width: rightFlick.width - 12
                spacing: 16
                Loader {
                    Layout.fillWidth: true
                    visible: Session.playlists.count > 0
                    sourceComponent: root.tiles
                }
                Loader {
                    Layout.fillWidth: true
                    focus: true
                    sourceComponent: root.form
                }
                Loader {
                    Layout.fillWidth: true
                    sourceComponent: root.note
                }
            }
        }
    }

    component Caption: Text {
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.pixelSize: 11
        font.letterSpacing: 1.2
    }
}
