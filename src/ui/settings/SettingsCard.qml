import QtQuick
import Tavrel

// A card of the settings page: a title, a muted line under it, and the card's controls below them.
Card {
    property alias title: heading.text
    property alias subtitle: subheading.text
    property alias subtitle_y: subheading.y
    property alias subtitle_height: subheading.height

    Label {
        id: heading

        x: 32
        y: 28
        height: 28
        font.pixelSize: 20
    }

    Label {
        id: subheading

        x: 32
        y: 63
        height: 22
        color: Theme.muted
    }
}
