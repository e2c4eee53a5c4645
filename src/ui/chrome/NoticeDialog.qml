import QtQuick
import Tavrel

// A result that the player must acknowledge.
ModalOverlay {
    id: dialog

    title: Shell.dialog_title
    card.width: Math.min(width - 80, 720)
    card.height: 330
    card.radius: 18
    card.color: Theme.panel
    card.border.color: "#20ffffff"

    onEscaped: Shell.close_dialog()
    onClicked_outside: Shell.close_dialog()
    Component.onCompleted: button.focus_quietly()

    Label {
        x: 28
        y: 24
        width: parent.width - 56
        height: 40
        text: dialog.title
        font.pixelSize: 20
        elide: Text.ElideRight
    }

    // An error may quote long paths and a tool's output, more than the card has room for.
    ScrollArea {
        x: 28
        y: 80
        width: parent.width - 56
        height: 178
        contentHeight: body.height

        Label {
            id: body

            width: parent.width
            text: Shell.status_text
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }

    ShadowButton {
        id: button

        x: parent.width - 168
        y: 270
        width: 140
        height: 44
        radius: 8
        text: "Понятно"
        hover_color: Theme.accent_hover
        onClicked: Shell.close_dialog()
    }
}
