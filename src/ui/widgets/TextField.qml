import QtQuick
import Tavrel

// A one-line input with a placeholder and a message under it. The owner keeps the text:
//
//     TextField { text: Auth.auth_email; onEdited: text => Auth.auth_email = text }
FocusScope {
    id: field

    property string text
    // The placeholder, and the input's accessible name.
    property string label
    // Shown in red under the box, whose border turns red too.
    property string message
    property bool password: false
    property alias shortcuts_take_shift: input.shortcuts_take_shift

    property real box_height: 56
    property real radius: 12
    property real left_padding: 16
    property real right_padding: 16
    property int font_size: 15
    property color color: Theme.card

    signal edited(string text)
    // Return was pressed.
    signal accepted

    implicitWidth: 356
    implicitHeight: message === "" ? box_height : feedback.y + feedback.height

    Rectangle {
        width: field.width
        height: field.box_height
        radius: field.radius
        color: field.color
        border.pixelAligned: false
        border.width: input.activeFocus ? 1 : 0.3
        border.color: field.message !== "" ? Theme.error : input.activeFocus ? Theme.focus_ring : Theme.hairline

        Behavior on border.color {
            ColorFade {}
        }

        // The strip before the text; the input takes the clicks on itself, and the strip after it takes none.
        MouseArea {
            width: field.left_padding
            height: parent.height
            cursorShape: Qt.IBeamCursor
            onPressed: input.forceActiveFocus()
        }

        Label {
            anchors.fill: input
            visible: input.text === "" && input.preeditText === ""
            text: field.label
            font.pixelSize: field.font_size
            color: Theme.muted
        }

        LineInput {
            id: input

            anchors.fill: parent
            anchors.leftMargin: field.left_padding
            anchors.rightMargin: field.right_padding
            focus: true
            text: field.text
            echoMode: field.password ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            font.pixelSize: field.font_size

            onTextChanged: {
                if (text !== field.text)
                    field.edited(text);
            }
            onAccepted: field.accepted()

            Accessible.name: field.label
        }
    }

    Feedback {
        id: feedback

        y: field.box_height + 12
        width: field.width
        visible: text !== ""
        text: field.message
    }
}
