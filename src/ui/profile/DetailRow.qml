import QtQuick
import Tavrel

// A caption across a card and, beside it, either `value` or the row's children.
Item {
    id: row

    default property alias content: cell.data
    property alias caption: caption_label.text
    property alias value: value_label.text

    x: 16
    width: parent.width - 32
    height: 20

    Label {
        id: caption_label

        height: row.height
        font.pixelSize: 12
        color: Theme.muted
    }

    Item {
        id: cell

        anchors.fill: parent
        anchors.leftMargin: 128

        Label {
            id: value_label

            anchors.fill: parent
            visible: text !== ""
            font.pixelSize: 12
            elide: Text.ElideRight
        }
    }
}
