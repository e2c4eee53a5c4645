import QtQuick
import Tavrel

// The standard push button, with a text or an icon. It is violet unless told otherwise; see also SecondaryButton.
Pressable {
    id: button

    property string text
    property int font_size: 14
    // The name of an Icon.
    property string icon
    property int icon_size: 20
    property real radius: 10
    property real focus_ring_radius: Math.max(radius - 2, 0)
    // Stays lit, like the chosen one of several options.
    property bool selected: false
    property bool glowing: true
    // Whether the fill changes with the ease-out curve rather than linearly.
    property bool eased: false

    property color color: Theme.accent
    property color hover_color: color
    property color pressed_color: Theme.accent_pressed
    property color selected_color: Theme.accent
    property color disabled_color: Theme.raised

    readonly property bool lit: hovered || pressed || selected
    property color text_color: Theme.text
    property color lit_text_color: Theme.text
    property color disabled_text_color: Theme.muted

    implicitWidth: 112
    implicitHeight: 40

    Accessible.name: text

    Glow {
        visible: button.glowing && button.hovered
        radius: button.radius
    }

    Rectangle {
        anchors.fill: parent
        radius: button.radius
        color: !button.enabled ? button.disabled_color
             : button.pressed ? button.pressed_color
             : button.hovered ? button.hover_color
             : button.selected ? button.selected_color
             : button.color

        Behavior on color {
            ColorFade { eased: button.eased }
        }
    }

    FocusRing {
        visible: button.focus_visible
        outer_radius: button.focus_ring_radius + 2
    }

    Label {
        anchors.fill: parent
        visible: text !== ""
        text: button.text
        font.pixelSize: button.font_size
        horizontalAlignment: Text.AlignHCenter
        color: !button.enabled ? button.disabled_text_color : button.lit ? button.lit_text_color : button.text_color
    }

    Icon {
        anchors.centerIn: parent
        visible: name !== ""
        name: button.icon
        size: button.icon_size
        tint: button.lit ? "white" : "transparent"
    }
}
