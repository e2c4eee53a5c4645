import QtQuick
import Tavrel

// How the client stands, and the one button that moves it on.
Card {
    id: bar

    readonly property bool working: Game.game_state === Game.State.Working

    function label_of(state: int): string {
        switch (state) {
        case Game.State.Working: return "Остановить";
        case Game.State.Ready: return "Играть";
        case Game.State.Failed: return Game.needs_repair ? "Восстановить" : "Повторить";
        case Game.State.Paused: return "Продолжить";
        case Game.State.UpdateAvailable: return "Обновить";
        case Game.State.Running: return "Игра запущена";
        default: return "Установить";
        }
    }

    height: Math.max(120, lines.height + 40)
    color: "#e618181a"
    border.color: Theme.hairline

    component Line: Label {
        width: parent.width
        visible: text !== ""
        color: Theme.muted
        font.pixelSize: 12
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    Column {
        id: lines

        anchors.verticalCenter: parent.verticalCenter
        x: 28
        width: button.x - 2 * x
        spacing: 8

        Line {
            objectName: "game_status"
            text: Game.game_status
            color: Game.game_state === Game.State.Failed ? Theme.error : Theme.text
            font.pixelSize: 16
        }

        ProgressBar {
            width: parent.width
            visible: bar.working
            value: Game.game_progress

            Accessible.name: Game.game_status
        }

        // Keeps its line while work goes on, so that the bar stays still between steps.
        Line {
            objectName: "game_detail"
            visible: bar.working || text !== ""
            text: Game.game_detail
            maximumLineCount: 1
        }

        // A stopped first installation still has a pack that asks for "Установить", while the button goes on; and
        // a running game is told by itself, not beside a pack that is ready for one.
        Line {
            objectName: "pack_status"
            text: Game.pack_status === Game.game_status || bar.working || Game.game_state === Game.State.Paused
                  || Game.game_state === Game.State.Running ? "" : Game.pack_status
        }
    }

    ShadowButton {
        id: button

        objectName: "main_button"
        anchors.verticalCenter: parent.verticalCenter
        x: parent.width - width - 28
        width: 248
        height: 64
        radius: 14
        font_size: 22
        text: bar.label_of(Game.game_state)
        enabled: Game.game_action_enabled && !Game.appearance_busy
        color: bar.working ? Theme.raised : Theme.accent
        hover_color: Theme.accent_hover
        onClicked: {
            // The chooser that it opens gives the keyboard back to it, so a click hands it over first, without a ring.
            if (Game.needs_install_folder && !activeFocus)
                focus_quietly();
            Game.game_main_action();
        }
    }
}
