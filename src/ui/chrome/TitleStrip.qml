import QtQuick
import Tavrel

// The invisible title bar. It stops short of the window buttons.
MouseArea {
    required property FramelessWindow window

    width: window.width - 110
    height: 48

    onPressed: window.start_window_drag()
    onDoubleClicked: window.toggle_maximized()
}
