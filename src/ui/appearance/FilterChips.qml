pragma ComponentBehavior: Bound
import QtQuick
import Tavrel

// The filters that suit the open tab, one under the other. A chip shows what Appearance says, not its own clicks.
Column {
    id: chips

    readonly property bool mods: Appearance.appearance_mods
    readonly property bool shaders: Appearance.appearance_shaders
    readonly property bool resources: !mods && !shaders

    signal toggled(string filter)

    spacing: 12

    component Chip: CheckBox {
        required property string filter

        height: 20
        font_size: 12
        color: Theme.background
        hover_color: Theme.accent_hover
        ticked_hover_color: Theme.accent_hover
        glowing: true
        onClicked: chips.toggled(filter)
    }

    Chip {
        width: 152
        text: "Рекомендованные"
        filter: "recommended"
        ticked: Appearance.appearance_filters.recommended
    }

    Chip {
        width: 92
        visible: chips.resources
        text: "Текстуры"
        filter: "textures"
        ticked: Appearance.appearance_filters.textures
    }

    Chip {
        width: 105
        visible: chips.resources
        text: "Анимации"
        filter: "animations"
        ticked: Appearance.appearance_filters.animations
    }

    Chip {
        width: 135
        visible: !chips.shaders
        text: "Оптимизация"
        filter: "optimization"
        ticked: Appearance.appearance_filters.optimization
    }

    Chip {
        width: 105
        visible: chips.mods
        text: "VR"
        filter: "vr"
        ticked: Appearance.appearance_filters.vr
    }

    Chip {
        width: 105
        visible: chips.mods
        text: "Анимации"
        filter: "animations"
        ticked: Appearance.appearance_filters.animations
    }
}
