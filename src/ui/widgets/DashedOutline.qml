pragma ComponentBehavior: Bound
import QtQuick
import Tavrel

// The dashed, round-cornered frame of a drop zone. The dashes of each edge are centred between its corners.
Item {
    id: outline

    component Edge: Grid {
        id: edge

        required property real length
        required property bool horizontal
        readonly property real free_length: Math.max(length - 28, 0)
        readonly property int dashes: Math.floor((free_length + 3) / 7)
        readonly property int first_dash: Math.floor((free_length - (dashes * 7 - 3)) / 2) + 14

        columns: horizontal ? Math.max(dashes, 1) : 1
        spacing: 3

        Repeater {
            model: edge.dashes

            Rectangle {
                width: edge.horizontal ? 4 : 1
                height: edge.horizontal ? 1 : 4
                color: Theme.dash
            }
        }
    }

    Edge { horizontal: true; length: outline.width; x: first_dash }
    Edge { horizontal: true; length: outline.width; x: first_dash; y: outline.height - 1 }
    Edge { horizontal: false; length: outline.height; y: first_dash }
    Edge { horizontal: false; length: outline.height; y: first_dash; x: outline.width - 1 }

    Repeater {
        model: 4

        Icon {
            required property int index

            x: index === 0 || index === 3 ? 0 : outline.width - size
            y: index < 2 ? 0 : outline.height - size
            name: "dashed_corner"
            size: 14
            rotation: index * 90
        }
    }
}
