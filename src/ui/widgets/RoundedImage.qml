import QtQuick
import Qt5Compat.GraphicalEffects

// A picture that covers the item, cut to rounded corners. It is decoded off the UI thread.
Item {
    id: frame

    property alias source: picture.source
    property real radius: 0

    Image {
        id: picture

        anchors.fill: parent
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        smooth: frame.smooth
        layer.enabled: frame.radius > 0
        // qmllint disable unqualified
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: frame.width
                height: frame.height
                radius: frame.radius
            }
        }
    }
}
