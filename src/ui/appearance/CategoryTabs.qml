pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tavrel

// The three kinds of add-on. The open one is a dark tab that flows into the card area under it.
Item {
    id: tabs

    readonly property bool mods: Appearance.appearance_mods
    readonly property bool shaders: Appearance.appearance_shaders

    // The page's first control.
    readonly property Item first: resources

    signal chosen(string tab)

    width: 269
    height: 35

    // Drawn at its own size, with corners that bend out into the neighbouring tabs.
    component Shaped: Shape {
        id: shape

        required property string outline

        height: 35
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            fillColor: Theme.background
            strokeColor: "transparent"
            strokeWidth: 0

            PathSvg { path: shape.outline }
        }
    }

    component Tab: Pressable {
        id: tab

        required property string caption
        required property string value
        required property bool selected

        height: 31
        onClicked: tabs.chosen(value)

        Accessible.name: caption

        Label {
            y: 2
            width: tab.width
            height: 24
            text: tab.caption
            horizontalAlignment: Text.AlignHCenter
            color: tab.selected || tab.hovered ? Theme.text : Theme.muted
        }

        FocusRing {
            visible: tab.focus_visible
            outer_radius: 0
        }
    }

    Shaped {
        width: 127
        visible: !tabs.shaders && !tabs.mods
        outline: "M 0 35 L 0 12 C 0 5.373 5.373 0 12 0 L 103 0 C 109.627 0 115 5.373 115 12 L 115 19 "
               + "C 115 25.627 120.373 31 127 31 L 127 35 Z"
    }

    Shaped {
        x: 103
        width: 114
        visible: tabs.shaders
        outline: "M 0 35 L 0 31 C 6.627 31 12 25.627 12 19 L 12 12 C 12 5.373 17.373 0 24 0 L 90 0 "
               + "C 96.627 0 102 5.373 102 12 L 102 19 C 102 25.627 107.373 31 114 31 L 114 35 Z"
    }

    Shaped {
        x: 193
        width: 88
        visible: tabs.mods
        outline: "M 0 35 L 0 31 C 6.627 31 12 25.627 12 19 L 12 12 C 12 5.373 17.373 0 24 0 L 64 0 "
               + "C 70.627 0 76 5.373 76 12 L 76 19 C 76 25.627 81.373 31 88 31 L 88 35 Z"
    }

    Tab {
        id: resources

        width: 115
        caption: "Текстурпаки"
        value: "resources"
        selected: !tabs.shaders && !tabs.mods
    }

    Tab {
        x: 115
        width: 90
        caption: "Шейдеры"
        value: "shaders"
        selected: tabs.shaders
    }

    Tab {
        x: 205
        width: 64
        caption: "Моды"
        value: "mods"
        selected: tabs.mods
    }
}
