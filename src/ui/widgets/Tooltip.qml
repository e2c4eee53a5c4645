import QtQuick
import Tavrel

// A one-line hint. It takes no input; the owner places it and decides when it shows.
Rectangle {
    property alias text: label.text

    width: label.implicitWidth + 24
    height: 31
    radius: 7
    color: Theme.raised

    // Hidden, it is not read out either.
    Accessible.ignored: !visible

    Label {
        id: label

        Accessible.ignored: !parent.visible

        x: 12
        height: parent.height
        font.pixelSize: 12
    }
}
