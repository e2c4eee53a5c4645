import QtQuick
import Tavrel

// A text that acts as a button. It is underlined while pointed at or focused.
Pressable {
    id: link

    property alias text: label.text
    property int font_size: 12
    property color color: enabled ? Theme.text : Theme.muted
    property bool underlined: hovered || focus_visible

    implicitWidth: Math.ceil(label.implicitWidth)
    implicitHeight: 18

    Accessible.name: text

    Label {
        id: label

        anchors.fill: parent
        font.pixelSize: link.font_size
        color: link.color
    }

    Rectangle {
        y: Math.round(link.height / 2) + 7
        width: link.width
        height: 1
        visible: link.underlined
        color: link.color
    }
}
