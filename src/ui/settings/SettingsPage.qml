import QtQuick
import Tavrel

// The launcher's own settings and, for a player who is signed in, the game client's. It shows what the models hold
// and only asks them for changes, so it can be closed and opened again at any time without loss.
Rectangle {
    id: page

    radius: 16
    color: Theme.panel

    Label {
        x: 40
        y: 32
        height: 40
        text: "Настройки"
        font.pixelSize: 32
    }

    ScrollArea {
        id: scroll

        objectName: "settings_scroll"
        x: 40
        y: 104
        width: page.width - 80
        height: page.height - 104
        contentHeight: cards.height + 40
        // A drag on the slider moves the slider, never the page.
        interactive: !memory.slider_engaged

        Column {
            id: cards

            width: scroll.width
            spacing: 24

            MemoryCard {
                id: memory

                width: parent.width
            }

            WindowSizeCard {
                width: parent.width
            }

            Loader {
                width: parent.width
                active: Shell.signed_in
                visible: active
                source: "ClientSettings.qml"
            }

            TrayCard {
                width: parent.width
            }
        }
    }
}
