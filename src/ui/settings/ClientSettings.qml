import QtQuick
import Tavrel

// The game client's part of the settings page: where its files are, how it stands, and its upkeep. Only a player
// who is signed in sees it.
Item {
    id: block

    // The card that tells how the client stands, and the notices in it.
    readonly property Item client_card: client
    readonly property Column client_notices: notices

    height: client.y + client.height

    component Notice: Label {
        width: parent.width
        visible: text !== ""
        verticalAlignment: Text.AlignTop
        wrapMode: Text.Wrap
    }

    SettingsCard {
        width: block.width
        height: 164
        title: "Путь к папке с игрой"
        subtitle: "Выберите папку для игровых файлов"
        subtitle_y: 61

        Item {
            x: 32
            y: 92
            width: parent.width - 64
            height: 40

            Rectangle {
                width: Math.max(0, open.x - 16)
                height: 40
                radius: 10
                color: Theme.background

                Label {
                    objectName: "game_folder"
                    x: 12
                    width: Math.max(0, parent.width - 24)
                    height: 40
                    text: Game.game_folder !== "" ? Game.game_folder : "Путь к папке с игрой"
                    color: Theme.muted
                    elide: Text.ElideRight
                }
            }

            SecondaryButton {
                id: open

                x: change.x - 128
                text: "Открыть"
                enabled: !Game.folder_busy
                onClicked: Game.game_action(Game.Action.GameFolder)

                Accessible.name: "Открыть папку с игрой"
            }

            ShadowButton {
                id: change

                x: parent.width - 112
                text: "Изменить"
                font_size: 12
                enabled: !Game.folder_busy
                onClicked: Game.choose_game_folder()

                Accessible.name: "Выбрать папку клиента"
            }
        }
    }

    SettingsCard {
        id: client

        y: 188
        width: block.width
        height: Math.max(notices.y + notices.height + 28, 191)
        title: "Игровой клиент"

        Label {
            objectName: "client_status"
            x: 32
            y: 61
            width: parent.width - 64
            height: 22
            text: Game.game_status
            color: Theme.muted
            elide: Text.ElideRight
        }

        SecondaryButton {
            x: 32
            y: 92
            text: "Целостность"
            enabled: !Game.client_busy
            onClicked: Game.game_action(Game.Action.Verify)
        }

        SecondaryButton {
            x: 160
            y: 92
            text: "Обновить"
            enabled: !Game.client_busy
            // With an update found, the same button installs it.
            onClicked: Game.game_action(Game.game_state === Game.State.UpdateAvailable ? Game.Action.Update
                                                                                        : Game.Action.Updates)
        }

        Column {
            id: notices

            x: 33
            y: 141
            width: parent.width - 65
            spacing: 4

            Notice {
                text: Game.pack_status
            }

            Notice {
                text: Shell.status_text !== Game.pack_status ? Shell.status_text : ""
            }
        }
    }
}
