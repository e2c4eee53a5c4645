import QtQuick
import Tavrel

// A text of a post under its heading, if it has one.
Column {
    id: section

    property string heading
    property string text

    spacing: 8

    Label {
        width: section.width
        height: Math.max(implicitHeight + 4, 28)
        visible: section.heading !== ""
        text: section.heading
        font.pixelSize: 20
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignTop
    }

    Label {
        width: section.width
        height: Math.max(implicitHeight + 4, 24)
        text: section.text
        color: Theme.muted
        font.pixelSize: 16
        lineHeight: 1.15
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignTop
    }
}
