// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Velmor
import QtQuick.Controls.Basic
import QtQuick.Layouts

// First run on a wide window: adding from a phone by QR code on the left, the form on the right.
FocusScope {
    id: root
    // The margin of both columns to the window's edges
    readonly property int margin: 40
    property Component tiles
    property Component form
    property Component note
    readonly property string link: Session.activationLink

    RowLayout {
        id: top
        x: root.margin
        y: Theme.spaceXxl
        width: parent.width - 2 * root.margin
        BrandMark { size: Theme.iconBig }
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
        anchors.topMargin: Theme.spaceXl
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spaceXxl
        x: root.margin
        width: parent.width - 2 * root.margin
        spacing: Theme.spaceXxxl

        // As tall as its content, scrolling when the window is shorter.
        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.preferredHeight: Math.min(phone.implicitHeight + 56, parent.height)
            Layout.preferredWidth: (parent.width - Theme.spaceXxxl) * 5 / 11
            radius: Theme.radiusXxl
            color: Theme.panel
            border.width: Theme.hairline
            border.color: Theme.border
            Flickable {
                id: leftFlick
                anchors.fill: parent
                anchors.margins: Theme.spaceXxxl
                contentHeight: phone.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ColumnLayout {
                    id: phone
                    width: leftFlick.width
                    spacing: Theme.spaceMl
                    Heading {
                        Layout.fillWidth: true
                        text: "Telefonla ekle"
                        font.pixelSize: Theme.textHeadline
                    }
                    BodyText {
                        Layout.fillWidth: true
                        text: "QR kodu telefonunun kamerasıyla okut, açılan sayfada anahtarı girip playlistini ekle. Bu ekran kendiliğinden güncellenir."
                        wrapMode: Text.WordWrap
                        lineHeight: Theme.lineNormal
                    }
                    RowLayout {
                        Layout.topMargin: Theme.spaceS
                        Layout.fillWidth: true
                        spacing: Theme.spaceXl
                        Rectangle {
                            Layout.preferredWidth: 170
                            Layout.preferredHeight: 170
                            Layout.alignment: Qt.AlignTop
                            radius: Theme.radiusLx
                            color: Theme.white
                            QrCode {
                                anchors.fill: parent
                                anchors.margins: Theme.spaceSm
                                text: root.link
                                color: Theme.black
                                Accessible.role: Accessible.Graphic
                                Accessible.name: "QR kodu"
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            spacing: Theme.spaceXxs
                            FieldLabel { text: "CİHAZ ID" }
                            Text {
                                Layout.fillWidth: true
                                Layout.preferredHeight: 36
                                text: PlaylistText.valueOrDash(Session.deviceCode)
                                textFormat: Text.PlainText
                                color: Theme.text
                                font.family: Theme.monoFont
                                font.pixelSize: Theme.textHeadline
                                font.weight: Font.ExtraBold
                                font.letterSpacing: Theme.labelTracking
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: Theme.textCaption
                                verticalAlignment: Text.AlignVCenter
                                Accessible.role: Accessible.StaticText
                                Accessible.name: "Cihaz ID: " + text
                            }
                            FieldLabel { text: "ANAHTAR"; Layout.topMargin: Theme.spaceSm }
                            Text {
                                Layout.fillWidth: true
                                Layout.preferredHeight: 46
                                text: PlaylistText.valueOrDash(Session.deviceKey)
                                textFormat: Text.PlainText
                                color: Theme.accent
                                font.family: Theme.monoFont
                                font.pixelSize: Theme.textDisplay
                                font.weight: Font.ExtraBold
                                font.letterSpacing: Theme.keyTracking
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: Theme.textCaption
                                maximumLineCount: 1
                                verticalAlignment: Text.AlignVCenter
                                Accessible.role: Accessible.StaticText
                                Accessible.name: "Anahtar: " + text
                            }
                        }
                    }
                    Caption {
                        Layout.fillWidth: true
                        text: PlaylistText.linkLabel(root.link)
                        elide: Text.ElideMiddle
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
            ScrollBar.vertical: VScrollBar {}
            ColumnLayout {
                id: right
                width: rightFlick.width - Theme.spaceM
                spacing: Theme.spaceL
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

    component FieldLabel: Caption {
        font.pixelSize: Theme.textLabel
        font.letterSpacing: Theme.labelTracking
    }
}
