import QtQuick
import Tavrel

// The 3D view with its zoom buttons, and the choice of arms.
ProfileCard {
    id: card

    component ZoomButton: ShadowButton {
        required property real delta

        y: 11
        width: 22
        height: 22
        radius: 6
        icon_size: 14
        eased: true
        color: "transparent"
        hover_color: Theme.accent
        onClicked: Profile.profile_zoom(delta)
    }

    component ModelButton: SecondaryButton {
        required property string keyword

        width: (parent.width - 8) / 2
        height: 36
        enabled: !Profile.busy
        selected: Profile.profile_skin_model === keyword
        disabled_color: Theme.panel
        onClicked: Profile.profile_set_model(keyword)
    }

    title: "Предпросмотр"

    ZoomButton { x: card.width - 56; icon: "plus"; delta: 120; Accessible.name: "Увеличить" }
    ZoomButton { x: card.width - 34; icon: "minus"; delta: -120; Accessible.name: "Уменьшить" }

    SkinView {
        id: view

        x: 16
        y: 41
        width: card.width - 32
        height: 363
    }

    Row {
        x: view.x
        y: 411
        width: view.width
        spacing: 8

        ModelButton { text: "Classic"; keyword: "classic" }
        ModelButton { text: "Slim"; keyword: "slim" }
    }

    Label {
        x: view.x
        y: 454
        width: view.width
        height: 16
        text: "ЛКМ — поворот · Колёсико — масштаб"
        font.pixelSize: 10
        color: Theme.muted
        horizontalAlignment: Text.AlignHCenter
    }
}
