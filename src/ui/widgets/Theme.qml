pragma Singleton
import QtQuick

// The window's palette, font and motion. Colours with an alpha are #AARRGGBB.
QtObject {
    // Surfaces, from the deepest to the highest.
    readonly property color background: "#18181a"
    readonly property color panel: "#222225"
    readonly property color card: "#2c2c30"
    readonly property color card_active: "#303036"
    readonly property color raised: "#35353a"

    readonly property color text: "#f2f2f4"
    readonly property color muted: "#a7a7ad"
    readonly property color error: "#e58a8a"

    readonly property color accent: "#7d67cd"
    readonly property color accent_hover: "#8d78de"
    readonly property color accent_pressed: "#6550b3"
    readonly property color focus_ring: "#b9a9ff"
    readonly property color glow: "#80af98ff"

    readonly property color danger: "#a93f41"
    readonly property color danger_hover: "#bc4d50"
    readonly property color danger_pressed: "#853335"
    readonly property color success: "#00822b"

    readonly property color hairline: "#1fffffff"
    readonly property color dash: "#38ffffff"

    readonly property string font_family: "Days One"

    readonly property int duration: 150
    readonly property var ease_out: [0, 0, 0.58, 1, 1, 1]
    readonly property var linear: [0.25, 0.25, 0.75, 0.75, 1, 1]
}
