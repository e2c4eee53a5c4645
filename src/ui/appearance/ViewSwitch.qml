pragma ComponentBehavior: Bound
import QtQuick
import Tavrel

// Installed add-ons, or those that can still be installed.
Item {
    id: views

    signal chosen(string view)

    width: 272
    height: 40

    component Option: ShadowButton {
        required property string value

        width: 132
        height: 40
        radius: 12
        focus_ring_radius: 0
        font_size: 10
        color: Theme.card
        hover_color: Theme.accent
        text_color: Theme.muted
        lit_text_color: "white"
        onClicked: views.chosen(value)
    }

    Option {
        text: "Установленные"
        value: "installed"
        selected: Appearance.appearance_filters.installed
    }

    Option {
        x: 140
        text: "Не установленные"
        value: "available"
        selected: !Appearance.appearance_filters.installed
    }
}
