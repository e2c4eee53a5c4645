import QtQuick
import Tavrel

// A card of the profile page, with an optional title.
Card {
    property alias title: heading.text

    border.pixelAligned: false
    border.width: 0.3
    border.color: "#0fffffff"

    Label {
        id: heading

        x: 16
        y: 10
        height: 24
        visible: text !== ""
        font.pixelSize: 16
    }
}
