import QtQuick
import Tavrel

// Fills up to `value`, from 0 to 1. At 0 the size of the work is unknown, and a marker sweeps the track instead.
Rectangle {
    id: track

    property real value: 0
    // What assistive tools read beside `value`.
    readonly property real minimumValue: 0
    readonly property real maximumValue: 1

    height: 8
    radius: 4
    color: Theme.raised

    Accessible.role: Accessible.ProgressBar

    Rectangle {
        visible: track.value > 0
        width: Math.max(height, track.width * track.value)
        height: track.height
        radius: track.radius
        color: Theme.accent_hover
    }

    Rectangle {
        id: marker

        property int step: 0

        visible: track.value === 0
        x: (track.width - width) * (1 - Math.cos(step * Math.PI / 24)) / 2
        width: track.width / 6
        height: track.height
        radius: track.radius
        color: Theme.accent

        // Stepped rather than animated: redrawing at the display's rate would take time from the work itself.
        Timer {
            interval: 50
            repeat: true
            running: marker.visible
            onTriggered: marker.step++
        }
    }
}
