pragma Singleton
import QtQuick

// The one dark theme: palette, sizes and timings every screen draws with.
QtObject {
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
    readonly property color accent: "#FBBF24"
    readonly property color accentInk: "#18181B"
    readonly property color error: "#F87171"
    readonly property color success: "#4ADE80"
    readonly property color info: "#7DD3FC"
    readonly property color focusOverlay: Qt.rgba(0.984, 0.749, 0.141, 0.30)
    readonly property color hoverOverlay: Qt.rgba(1, 1, 1, 0.04)
    readonly property color scrollThumb: Qt.rgba(1, 1, 1, 0.18)

    readonly property string iconFont: "Material Icons"
    readonly property string monoFont: "DejaVu Sans Mono"
    readonly property int ringWidth: 3
    readonly property int changeMs: 200
    readonly property int tooltipDelayMs: 500
    readonly property int busyStepMs: 100
}
