import QtQuick
import Tavrel

// A form's message line and the gap above it. The error outranks the notice; with neither it takes no room.
Item {
    id: message

    property string error
    property string notice
    property real gap: 12

    width: 356
    height: gap + line.height
    visible: line.text !== ""

    Feedback {
        id: line

        y: message.gap
        width: message.width
        text: message.error || message.notice
        color: message.error ? Theme.error : Theme.muted
    }
}
