import QtQuick
import Tavrel

// The column of an account screen, which starts with its title.
Column {
    id: form

    property alias title: heading.text
    // Leaves room for a title of two lines.
    property bool tall_title: false

    width: 356

    Label {
        id: heading

        width: form.width
        height: form.tall_title ? 64 : 32
        font.pixelSize: 24
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
}
