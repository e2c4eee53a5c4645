import QtQuick
import Tavrel

// What the last action came to, or what stands in its way, in the free strip under the cards. Two lines fit, for a
// batch of files that names those it could not add.
Label {
    objectName: "appearance_status"
    text: Appearance.appearance_status
    font.pixelSize: 12
    lineHeight: 14
    lineHeightMode: Text.FixedHeight
    color: Theme.muted
    wrapMode: Text.Wrap
    maximumLineCount: 2
    elide: Text.ElideRight
}
