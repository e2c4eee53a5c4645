import QtQuick
import Tavrel

// Ends the list: loads the player's own file of the open tab's kind, chosen or dropped.
Pressable {
    id: upload

    required property AddonCard card

    readonly property string caption: Appearance.appearance_mods ? "Загрузить мод"
        : Appearance.appearance_shaders ? "Загрузить шейдер" : "Загрузить текстурпак"

    enabled: !Appearance.busy
    onClicked: Appearance.appearance_action("choose-zip", "")

    Accessible.name: caption

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: upload.pressed ? Theme.card_active
             : upload.hovered || upload.card.drop_lit ? Theme.panel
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
