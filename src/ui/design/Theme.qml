// SPDX-License-Identifier: GPL-3.0-or-later
pragma Singleton
import QtQuick

// The one dark theme: palette, type scale, spacing, radii and timings every screen draws with.
// Layout numbers that the view models compute with (grid, cards, breakpoints) are in VMetrics.
QtObject {
    // Palette
    readonly property color background: "#0B0B0F"
    readonly property color navigation: "#111117"
    readonly property color panel: "#15151C"
    readonly property color raised: "#1E1E27"
    readonly property color floating: "#272732"
    readonly property color border: "#2A2A35"
    readonly property color divider: "#1F1F29"
    readonly property color text: "#F4F4F5"
    readonly property color secondaryText: "#A1A1AA"
    readonly property color hintText: "#71717A"
    readonly property color mutedText: "#52525B"
    readonly property color accent: "#FBBF24"
    readonly property color accentDisabled: Qt.darker(accent, 1.8)
    readonly property color accentInk: "#18181B"
    readonly property color accentInkDim: Qt.rgba(0.094, 0.094, 0.106, 0.7)
    readonly property color error: "#F87171"
    readonly property color errorTint: Qt.rgba(0.973, 0.443, 0.443, 0.12)
    readonly property color success: "#4ADE80"
    readonly property color info: "#7DD3FC"
    readonly property color violet: "#C4B5FD"
    readonly property color live: "#DC2626"
    readonly property color focusOverlay: Qt.rgba(0.984, 0.749, 0.141, 0.30)
    readonly property color hoverOverlay: Qt.rgba(1, 1, 1, 0.04)
    readonly property color scrollThumb: Qt.rgba(1, 1, 1, 0.18)
    // Over pictures and video
    readonly property color black: "black"
    readonly property color white: "white"
    readonly property color onPictureDim: Qt.rgba(1, 1, 1, 0.7)
    readonly property color onPictureSoft: Qt.rgba(1, 1, 1, 0.85)
    readonly property color scrim: Qt.rgba(0, 0, 0, 0.55)
    readonly property color pictureShade: "#66000000"
    readonly property color textShadow: "#A0000000"
    readonly property color topFade: "#B0000000"
    readonly property color bottomFade: "#C0000000"
    readonly property color playerTopFade: Qt.rgba(0, 0, 0, 0.8)
    readonly property color playerBottomFade: Qt.rgba(0, 0, 0, 0.9)
    // Alpha of a tone laid under its own text (problem banners) or around a badge.
    readonly property real tintAlpha: 0.12
    readonly property real badgeBorderAlpha: 0.6
    readonly property real disabledOpacity: 0.5

    // Type scale, largest first
    readonly property int textDisplay: 34
    readonly property int textHeadline: 24
    readonly property int textTitle: 18
    readonly property int textBody: 15
    readonly property int textSmall: 13
    readonly property int textCaption: 12
    readonly property int textLabel: 11
    readonly property real labelTracking: 1.2
    readonly property real badgeTracking: 0.4
    readonly property real brandTracking: -0.5
    // Codes read out character by character: the device key, the PIN digits
    readonly property real keyTracking: 6
    readonly property real pinTracking: 12
    readonly property real lineTight: 1.15
    readonly property real lineNormal: 1.3
    readonly property real lineRelaxed: 1.5

    // Spacing steps
    readonly property int spaceHair: 2
    readonly property int spaceXxs: 4
    readonly property int spaceXs: 6
    readonly property int spaceS: 8
    readonly property int spaceSm: 10
    readonly property int spaceM: 12
    readonly property int spaceMl: 14
    readonly property int spaceL: 16
    readonly property int spaceXl: 20
    readonly property int spaceXxl: 24
    readonly property int spaceXxxl: 28
    readonly property int spaceHuge: 32
    // Room a text field keeps beside its text for a leading icon (or a clear button)
    readonly property int fieldIconRoom: 44

    // Corner radii
    readonly property int radiusXs: 2
    readonly property int radiusS: 4
    readonly property int radiusSm: 6
    readonly property int radiusM: 8
    readonly property int radiusMl: 10
    readonly property int radiusL: 12
    readonly property int radiusLx: 14
    readonly property int radiusXl: 16
    readonly property int radiusXxl: 20

    // Icon sizes
    readonly property int iconXs: 16
    readonly property int iconS: 18
    readonly property int iconM: 20
    readonly property int iconL: 22
    readonly property int iconXl: 24
    readonly property int iconXxl: 26
    readonly property int iconBig: 32
    readonly property int iconHuge: 40

    // Control heights: a text button, a field or icon button, a button or list row, a bar
    readonly property int controlCompact: 40
    readonly property int control: 44
    readonly property int controlTall: 52
    readonly property int barHeight: 64
    // The round play and pause button over a picture
    readonly property int playButtonSize: 72
    // A status dot
    readonly property int dotSize: 9
    // A progress bar under a picture or a programme
    readonly property int progressHeight: 4
    // The least height of a settings row
    readonly property int rowMinHeight: 60
    // Width over height of a 16:9 picture
    readonly property real videoAspect: 16 / 9

    // The widest a column of content grows: settings, forms, messages, pop-overs and sheets
    readonly property int columnMaxWidth: 720
    readonly property int formMaxWidth: 560
    readonly property int messageMaxWidth: 520
    readonly property int sheetMaxWidth: 640
    readonly property int popoverWidth: 320
    // The grab handle on top of a bottom sheet
    readonly property int handleWidth: 40
    readonly property int handleHeight: 4

    // Both come from the module's resources, never from the machine's fonts.
    readonly property string iconFont: iconFontFile.name
    readonly property string monoFont: monoFontFile.name
    readonly property FontLoader iconFontFile: FontLoader { source: "qrc:/velmor/fonts/MaterialIcons-Regular.ttf" }
    readonly property FontLoader monoFontFile: FontLoader { source: "qrc:/velmor/fonts/DejaVuSansMono.ttf" }
    readonly property FontLoader monoBoldFontFile: FontLoader { source: "qrc:/velmor/fonts/DejaVuSansMono-Bold.ttf" }
    readonly property int ringWidth: 3
    readonly property int scrollThumbWidth: 6
    readonly property int hairline: 1

    // Durations
    readonly property int fastMs: 120
    readonly property int quickMs: 150
    readonly property int changeMs: 200
    readonly property int tooltipDelayMs: 500
    readonly property int busyStepMs: 100
}
