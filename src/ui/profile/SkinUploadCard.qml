import QtQuick
import Tavrel

// The tile that takes a new skin, and the buttons that save or discard it.
ProfileCard {
    id: card

    Pressable {
        id: tile

        x: 16
        y: 16
        width: card.width - 138
        height: 131
        enabled: !Profile.busy
        onClicked: Profile.profile_choose_skin()

        Accessible.name: "Загрузить скин из PNG"

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: tile.hovered || drop.skin_drag_over ? Theme.card_active : Theme.background

            Behavior on color {
                ColorFade { duration: 120 }
            }
        }

        FocusRing {
            visible: tile.focus_visible
            outer_radius: 14
        }

        DashedOutline {
            anchors.fill: parent
        }

        Label {
            y: 49
            width: tile.width
            height: 16
            text: "Загрузить скин"
            font.pixelSize: 12
            horizontalAlignment: Text.AlignHCenter
        }

        Label {
            y: 67
            width: tile.width
            height: 14
            text: drop.skin_drag_over ? "Отпустите PNG-файл" : "Перетащите PNG-файл"
            font.pixelSize: 10
            color: Theme.muted
            horizontalAlignment: Text.AlignHCenter
        }

        SkinDropZone { id: drop }
    }

    ShadowButton {
        x: card.width - 112
        y: 42
        width: 96
        height: 36
        text: "Сохранить"
        font_size: 12
        eased: true
        enabled: Profile.profile_skin_pending && Profile.profile_skin_saved && !Profile.busy
        onClicked: Profile.profile_save_skin()
    }

    SecondaryButton {
        x: card.width - 112
        y: 85
        width: 96
        height: 36
        text: "Отменить"
        disabled_color: Theme.raised
        enabled: Profile.profile_skin_pending && !Profile.busy
        onClicked: Profile.profile_discard_skin()
    }
}
