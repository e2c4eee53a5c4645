import QtQuick
import Tavrel

// The community's name over the backdrop, and the bar from which the game is installed and started.
Item {
    id: page

    Column {
        x: 16
        y: Math.round((bar.y - height) * 0.42)
        spacing: 6

        Label {
            text: "Tavrelholm"
            font.pixelSize: page.width < 1000 ? 60 : 72
            style: Text.Raised
            styleColor: "#6014122b"

            Accessible.role: Accessible.Heading
        }

        Label {
            x: 3
            text: "Minecraft 1.21.1 · NeoForge"
            font.pixelSize: 16
            color: "#e2d9ff"
        }
    }

    GameBar {
        id: bar

        anchors.bottom: parent.bottom
        width: parent.width
    }
}
