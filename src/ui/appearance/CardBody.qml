import QtQuick
import Tavrel

// An add-on's picture, texts and state, and the toggle that selects it. A click anywhere on it selects it too.
Item {
    id: row

    required property AddonCard card

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: Appearance.appearance_action("select", row.card.model.id)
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
            visible: row.card.model.has_image
            radius: 6
            source: row.card.model.image
        }

        Icon {
            x: 28
            y: 28
            visible: !row.card.model.has_image
            name: "layers"
            size: 24
        }
    }

    Label {
        x: 108
        y: 16
        width: row.width - 164
        height: 24
        text: row.card.model.title
        font.pixelSize: 16
        elide: Text.ElideRight
    }

    Label {
        x: 108
        y: 40
        width: row.width - 164
        height: 16
        visible: text !== ""
        text: row.card.model.author
        font.pixelSize: 12
        color: Theme.muted
        elide: Text.ElideRight
    }

    Label {
        x: 108
        y: row.card.model.author !== "" ? 57 : 44
        width: row.width - 164
        height: 18
        text: row.card.model.description
        font.pixelSize: 12
        color: Theme.muted
        elide: Text.ElideRight
    }

    Label {
        x: 108
        y: row.card.model.author !== "" ? 76 : 66
        height: 18
        visible: row.card.installed_view && !Appearance.appearance_mods
        text: row.card.model.enabled ? "Включен" : "Отключен"
        font.pixelSize: 12
        color: row.card.model.enabled ? Theme.success : Theme.danger
    }

    CheckBox {
        x: row.width - 36
        y: 40
        box_size: 24
        box_radius: 6
        ticked: row.card.model.selected
        color: Theme.background
        hover_color: Theme.accent_hover
        ticked_hover_color: Theme.accent_hover
        glowing: true
        onClicked: Appearance.appearance_action("select", row.card.model.id)

        Accessible.name: row.card.model.title
    }
}
