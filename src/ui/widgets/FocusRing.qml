import QtQuick
import Tavrel

// Marks the keyboard focus inside its parent, whose corners have `outer_radius`.
Rectangle {
    required property real outer_radius

    anchors.fill: parent
    anchors.margins: 2
    radius: Math.max(outer_radius - 2, 0)
    color: "transparent"
    border.color: Theme.focus_ring
}
