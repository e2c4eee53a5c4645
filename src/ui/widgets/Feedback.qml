import QtQuick
import Tavrel

// The small, wrapping line in which a field or a form says what is wrong.
Label {
    height: Math.max(18, implicitHeight)
    font.pixelSize: 12
    color: Theme.error
    verticalAlignment: Text.AlignTop
    wrapMode: Text.Wrap
}
