import QtQuick
import Tavrel

// What the last action came to, or what stands in its way, in the free strip under the cards.
Label {
    objectName: "appearance_status"
    text: Appearance.appearance_status
    font.pixelSize: 12
    color: Theme.muted
    elide: Text.ElideRight
}
