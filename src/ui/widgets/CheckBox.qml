import QtQuick
import Tavrel

// A box with a caption. It never ticks itself: the owner answers `toggled` and feeds `ticked` back.
Pressable {
    id: row

    property bool ticked: false
    property alias text: caption.text
    property real box_size: 20
    property real box_radius: 4
    property int font_size: 14
    property color text_color: Theme.muted
    property bool glowing: false

    property color color: Theme.background
    property color hover_color: Theme.card_active
    property color ticked_hover_color: Theme.accent
    // A hairline around the box while it does not show the focus.
    property color outline_color: "transparent"

    signal toggled(bool value)

    implicitWidth: text === "" ? box.width : caption.x + Math.ceil(caption.implicitWidth)
    implicitHeight: box_size

    onClicked: toggled(!ticked)

    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: ticked

    Rectangle {
        id: box

        width: row.box_size
        height: row.box_size
        radius: row.box_radius
        color: row.pressed ? Theme.accent_pressed
             : row.ticked ? (row.hovered ? row.ticked_hover_color : Theme.accent)
             : row.hovered ? row.hover_color
             : row.color
        border.pixelAligned: false
        border.width: row.focus_visible ? 1 : row.outline_color.a > 0 ? 0.3 : 0
        border.color: row.focus_visible ? Theme.focus_ring : row.outline_color

        Glow {
            visible: row.glowing && row.hovered
            radius: box.radius
        }
    }

    Label {
        id: caption

        x: 28
        height: box.height
        visible: text !== ""
        font.pixelSize: row.font_size
        color: row.text_color
    }
}
