import QtQuick
import Tavrel

// Whether the window goes to the tray when the game starts, and when it is closed.
SettingsCard {
    height: 172
    title: "Сворачивание в системный трей"
    subtitle: "Чтобы открыть окно, дважды нажмите значок Tavrel Launcher в трее"

    CheckBox {
        x: 32
        y: 92
        text: "Сворачивать в трей при запуске игры"
        ticked: Settings.minimize_to_tray_on_play
        onToggled: value => Settings.set_minimize_to_tray_on_play(value)
    }

    CheckBox {
        x: 32
        y: 124
        text: "Сворачивать в трей при закрытии окна"
        ticked: Settings.minimize_to_tray_on_close
        onToggled: value => Settings.set_minimize_to_tray_on_close(value)
    }
}
