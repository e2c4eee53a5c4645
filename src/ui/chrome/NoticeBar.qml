import QtQuick
import Tavrel

// A short message that floats over the top of the window until it is dismissed.
Rectangle {
    width: 430
    height: 56
    radius: 10
    color: Theme.card

    Label {
        x: 12
        width: 350
        height: parent.height
        text: Shell.notice_text
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }

    ShadowButton {
        x: 370
        width: 54
        height: parent.height
        radius: 8
        text: "OK"
        color: "transparent"
        hover_color: Theme.raised
        pressed_color: Theme.card_active
        onClicked: Shell.notice_text = ""
    }
}
