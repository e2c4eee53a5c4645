pragma ComponentBehavior: Bound
import QtQuick
import Tavrel

// The window sizes that fit the display, as a grid of tiles, and whether the chosen one is kept for the next start.
SettingsCard {
    id: card

    // Tiles of 112 with gaps of 16, as many as fit across, and at least one.
    readonly property int columns: Math.max(Math.floor((width - 48) / 128), 1)
    readonly property int rows: Math.max(Math.ceil(Settings.window_sizes.length / columns), 1)

    height: (rows - 1) * 56 + 189
    title: "Размер окна"
    subtitle: "Выберите размер окна лаунчера"

    Item {
        x: 32
        y: 92
        width: card.width - 64
        height: card.rows * 56 - 16

        Repeater {
            model: Settings.window_sizes

            SecondaryButton {
                required property int index
                required property string modelData

                x: index % card.columns * 128
                y: Math.floor(index / card.columns) * 56
                text: modelData
                selected: index === Settings.window_size_index
                onClicked: Settings.select_window_size(index)
            }
        }
    }

    CheckBox {
        x: 32
        y: (card.rows - 1) * 56 + 141
        width: 311
        text: "Сохранить этот размер при запуске"
        ticked: Settings.remember_size
        onToggled: value => Settings.set_remember_size(value)
    }
}
