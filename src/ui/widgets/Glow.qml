pragma ComponentBehavior: Bound
import QtQuick
import Tavrel

// The violet halo of a hovered control. It surrounds its parent, so declare it before the body that covers it.
Item {
    id: glow

    property real radius: 0
    // How strong the halo is at each pixel from the edge outwards.
    readonly property var falloff: [0.46, 0.33, 0.21, 0.12, 0.06, 0.02]

    anchors.fill: parent

    Repeater {
        model: glow.visible ? glow.falloff.length : 0

        Rectangle {
            required property int index

            anchors.fill: parent
            anchors.margins: -(index + 1)
            radius: glow.radius + index + 1
            color: "transparent"
            border.color: Theme.glow
            opacity: glow.falloff[index]
        }
    }
}
