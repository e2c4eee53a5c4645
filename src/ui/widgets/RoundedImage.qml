pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects

// A picture that covers the item, cut to rounded corners. It is decoded off the UI thread.
//
// Only the four corner squares go through a mask: a layer as large as the picture would cost two textures of its size.
// The rest is drawn in three clipped bands, all from the one decoded picture.
Item {
    id: frame

    property url source
    property real radius: 0
    readonly property int corner: Math.min(Math.ceil(radius), Math.floor(Math.min(width, height) / 2))

    // The part of the picture that lies under this piece.
    component Piece: Item {
        id: piece

        clip: true

        Image {
            x: -piece.x
            y: -piece.y
            width: frame.width
            height: frame.height
            source: frame.source
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            smooth: frame.smooth
        }
    }

    Piece {
        y: frame.corner
        width: frame.width
        height: frame.height - 2 * frame.corner
    }

    Piece {
        x: frame.corner
        width: frame.width - 2 * frame.corner
        height: frame.corner
    }

    Piece {
        x: frame.corner
        y: frame.height - frame.corner
        width: frame.width - 2 * frame.corner
        height: frame.corner
    }

    Repeater {
        model: frame.corner > 0 ? 4 : 0

        Piece {
            id: corner

            required property int index
            readonly property bool on_right: index % 2 === 1
            readonly property bool on_bottom: index >= 2

            x: on_right ? frame.width - frame.corner : 0
            y: on_bottom ? frame.height - frame.corner : 0
            width: frame.corner
            height: frame.corner
            layer.enabled: true
            // qmllint disable unqualified
            layer.effect: OpacityMask {
                maskSource: Item {
                    width: frame.corner
                    height: frame.corner

                    Rectangle {
                        x: corner.on_right ? -frame.corner : 0
                        y: corner.on_bottom ? -frame.corner : 0
                        width: 2 * frame.corner
                        height: 2 * frame.corner
                        radius: frame.radius
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
