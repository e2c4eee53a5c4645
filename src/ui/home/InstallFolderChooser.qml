import QtQuick
import Tavrel

// Asks where to install the game, the first time.
ModalOverlay {
    id: chooser

    title: "Выбор папки установки"
    color: "#8018181a"
    card.width: 700
    card.height: message.visible ? 246 : 213

    onEscaped: Game.close_install_folder()
    onClicked_outside: Game.close_install_folder()
    Component.onCompleted: change.focus_quietly()

    Label {
        x: 32
        y: 28
        height: 28
        text: chooser.title
        font.pixelSize: 20
    }

    Label {
        x: 32
        y: 61
        height: 22
        text: "Выберите папку для установки игры"
        color: Theme.muted
    }

    Rectangle {
        x: 32
        y: 92
        width: 508
        height: 40
        radius: 10
        color: Theme.background

        Label {
            x: 12
            width: 484
            height: 40
            text: Game.install_folder_path
            color: Theme.muted
            elide: Text.ElideRight
        }
    }

    SecondaryButton {
        id: change

        x: 556
        y: 92
        text: "Изменить"
        onClicked: Game.choose_game_folder()
    }

    Label {
        id: message

        x: 32
        y: 144
        width: 636
        height: 33
        visible: text !== ""
        text: Game.install_folder_error
        color: Theme.error
        font.pixelSize: 12
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        verticalAlignment: Text.AlignTop
    }

    ShadowButton {
        objectName: "confirm_install_folder"
        x: 556
        y: chooser.card.height - 72
        text: "Установить"
        font_size: 12
        hover_color: Theme.accent_hover
        enabled: Game.install_folder_path !== ""
        onClicked: Game.game_confirm_root()
    }
}
