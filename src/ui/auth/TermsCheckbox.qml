import QtQuick
import Tavrel

// The box that accepts the user agreement, and the link to it, which is broken over two lines.
Item {
    id: terms

    property bool checked: false

    component TermsLink: TextLink {
        underlined: true
        // The line is always there, so it cannot show the keyboard focus.
        color: focus_visible ? Theme.focus_ring : Theme.text
        onClicked: Shell.open_document("terms")
    }

    width: 356
    height: 36

    CheckBox {
        box_size: 18
        ticked: terms.checked
        enabled: !Auth.auth_busy
        glowing: true
        color: Theme.card
        hover_color: Theme.raised
        outline_color: "#0fffffff"
        onToggled: value => terms.checked = value

        Accessible.name: "Я принимаю условия Пользовательского соглашения"
    }

    Label {
        id: opening

        x: 32
        height: 18
        text: "Я принимаю условия"
        font.pixelSize: 12
    }

    TermsLink {
        x: opening.x + Math.ceil(opening.implicitWidth) + 4
        text: "Пользовательского"
    }

    TermsLink {
        x: opening.x
        y: opening.height
        text: "соглашения"
    }
}
