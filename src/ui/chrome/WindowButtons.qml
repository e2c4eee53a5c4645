import QtQuick
import Tavrel

Row {
    id: buttons

    required property FramelessWindow window

    component WindowButton: ShadowButton {
        width: 30
        height: 30
        radius: 11
        glowing: false
        eased: true
        color: "transparent"
        hover_color: "#35353b"
        pressed_color: "#414147"
    }

    WindowButton {
        icon: "minimize"
        Accessible.name: "Свернуть"
        onClicked: buttons.window.minimize_window()
    }

    WindowButton {
        icon: "maximize"
        Accessible.name: "Развернуть или восстановить"
        onClicked: buttons.window.toggle_maximized()
    }

    WindowButton {
        icon: "close"
        icon_size: 14
        hover_color: Theme.danger
        pressed_color: Theme.danger_pressed
        Accessible.name: "Закрыть"
        onClicked: buttons.window.close_window()
    }
}
