import QtQuick
import Tavrel

// One row of the card list: an add-on, or at the end the tile that loads the player's own file.
Item {
    id: card

    required property var model
    // A file that the open tab takes is held over the list.
    property bool drop_lit: false

    readonly property bool installed_view: Appearance.appearance_filters.installed

    height: 116

    Rectangle {
        id: frame

        x: 16
        y: 12
        width: card.width - 32
        height: 104
        radius: 14
        color: card.model.upload ? "transparent" : Theme.card
        border.pixelAligned: false
        border.width: card.model.upload ? 0 : 0.3
        border.color: "#0fffffff"

        Loader {
            anchors.fill: parent
            active: !card.model.upload
            sourceComponent: body
        }

        Loader {
            anchors.fill: parent
            active: card.model.upload
            sourceComponent: upload_tile
        }
    }

    Component {
        id: body

        Item {
            id: row

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: Appearance.appearance_action("select", card.model.id)
            }

            Rectangle {
                x: 12
                y: 12
                width: 80
                height: 80
                radius: 6
                color: Theme.panel

                RoundedImage {
                    anchors.fill: parent
                    visible: card.model.has_image
                    radius: 6
                    source: card.model.image
                }

                Icon {
                    x: 28
                    y: 28
                    visible: !card.model.has_image
                    name: "layers"
                    size: 24
                }
            }

            Label {
                x: 108
                y: 16
                width: row.width - 164
                height: 24
                text: card.model.title
                font.pixelSize: 16
                elide: Text.ElideRight
            }

            Label {
                x: 108
                y: 40
                width: row.width - 164
                height: 16
                visible: text !== ""
                text: card.model.author
                font.pixelSize: 12
                color: Theme.muted
                elide: Text.ElideRight
            }

            Label {
                x: 108
                y: card.model.author !== "" ? 57 : 44
                width: row.width - 164
                height: 18
                text: card.model.description
                font.pixelSize: 12
                color: Theme.muted
                elide: Text.ElideRight
            }

            Label {
                x: 108
                y: card.model.author !== "" ? 76 : 66
                height: 18
                visible: card.installed_view && !Appearance.appearance_mods
                text: card.model.enabled ? "Включен" : "Отключен"
                font.pixelSize: 12
                color: card.model.enabled ? Theme.success : Theme.danger
            }

            CheckBox {
                x: row.width - 36
                y: 40
                box_size: 24
                box_radius: 6
                ticked: card.model.selected
                color: Theme.background
                hover_color: Theme.accent_hover
                ticked_hover_color: Theme.accent_hover
                glowing: true
                onClicked: Appearance.appearance_action("select", card.model.id)

                Accessible.name: card.model.title
            }
        }
    }

    Component {
        id: upload_tile

        Pressable {
            id: upload

            readonly property string caption: Appearance.appearance_mods ? "Загрузить мод"
                : Appearance.appearance_shaders ? "Загрузить шейдер" : "Загрузить текстурпак"

            enabled: !Appearance.busy
            onClicked: Appearance.appearance_action("choose-zip", "")

            Accessible.name: caption

            Rectangle {
                anchors.fill: parent
                radius: 14
                color: upload.pressed ? Theme.card_active
                     : upload.hovered || card.drop_lit ? Theme.panel
                     : Theme.background
            }

            FocusRing {
                visible: upload.focus_visible
                outer_radius: 14
            }

            DashedOutline {
                anchors.fill: parent
            }

            Label {
                y: 36
                width: upload.width
                height: 16
                text: upload.caption
                font.pixelSize: 12
                horizontalAlignment: Text.AlignHCenter
            }

            Label {
                y: 54
                width: upload.width
                height: 14
                text: Appearance.appearance_mods ? "Перетащите JAR-файл" : "Перетащите ZIP-файл"
                font.pixelSize: 10
                color: Theme.muted
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
