import QtQuick
import Tavrel

// How much memory the game gets, from 2 to 16 GB, and how the last save of the settings went. The slider asks for
// a value and moves when the model has taken it.
SettingsCard {
    id: card

    // The page stops its scrolling by drag meanwhile.
    readonly property bool slider_engaged: area.pressed
    // Where the knob's left edge stands for `gb`: from 0 at 2 GB to the track's far end at 16 GB.
    readonly property real travel: width - 80

    // The value under a pointer at `x` of the slider; a point halfway between two values gives the larger.
    function value_at(x: real): int {
        const t = Math.max(0, Math.min((x - 8) / travel, 1));
        return Math.floor(Settings.min_ram_gb + (Settings.max_ram_gb - Settings.min_ram_gb) * t + 0.5);
    }

    function step(by: int) {
        Settings.set_ram_gb(Math.max(Settings.min_ram_gb, Math.min(Settings.ram_gb + by, Settings.max_ram_gb)));
    }

    height: 221
    title: "Оперативная память"
    subtitle: "Выделите память для Minecraft"
    subtitle_y: 61
    subtitle_height: 20

    Item {
        x: card.width - 108
        y: 28
        width: 76
        height: 39

        Label {
            objectName: "ram_value"
            width: 55
            height: 39
            text: Settings.ram_gb
            font.pixelSize: 28
            horizontalAlignment: Text.AlignRight
        }

        Label {
            x: 61
            width: 15
            height: 14
            text: "ГБ"
            font.pixelSize: 10
            color: Theme.muted
        }
    }

    FocusScope {
        id: slider

        // What assistive tools read; a value they write would be ignored.
        readonly property int value: Settings.ram_gb
        readonly property int minimumValue: Settings.min_ram_gb
        readonly property int maximumValue: Settings.max_ram_gb
        readonly property int stepSize: 1
        readonly property real knob_x: card.travel * (Settings.ram_gb - Settings.min_ram_gb)
                                       / (Settings.max_ram_gb - Settings.min_ram_gb)

        objectName: "ram_slider"
        x: 32
        y: 86
        width: card.width - 64
        height: 36
        activeFocusOnTab: true

        Accessible.role: Accessible.Slider
        Accessible.name: "Оперативная память"
        Accessible.onIncreaseAction: card.step(1)
        Accessible.onDecreaseAction: card.step(-1)

        // Modifiers make no difference: Shift+Left is Left.
        Keys.onPressed: event => {
            switch (event.key) {
            case Qt.Key_Left:
            case Qt.Key_Down:
                card.step(-1);
                break;
            case Qt.Key_Right:
            case Qt.Key_Up:
                card.step(1);
                break;
            case Qt.Key_Home:
                Settings.set_ram_gb(Settings.min_ram_gb);
                break;
            case Qt.Key_End:
                Settings.set_ram_gb(Settings.max_ram_gb);
                break;
            default:
                event.accepted = false;
                return;
            }
            event.accepted = true;
        }

        Rectangle {
            x: 9.34
            y: 16
            width: slider.width - x
            height: 4
            radius: 2
            color: Theme.raised
        }

        Rectangle {
            x: 8
            y: 16
            width: knob.x
            height: 4
            radius: 2
            color: Theme.accent
        }

        Rectangle {
            id: knob

            objectName: "ram_knob"
            x: slider.knob_x
            y: 10
            width: 16
            height: 16
            radius: 8
            color: area.pressed ? Theme.accent_pressed : area.containsMouse ? Theme.accent_hover : Theme.accent
            border.width: slider.activeFocus ? 1 : 0
            border.color: Theme.muted

            Behavior on x {
                Glide { duration: 200 }
            }

            Glow {
                visible: area.containsMouse
                radius: knob.radius
            }
        }

        MouseArea {
            id: area

            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            preventStealing: true
            cursorShape: Qt.PointingHandCursor
            onPressed: mouse => {
                slider.forceActiveFocus(Qt.MouseFocusReason);
                Settings.set_ram_gb(card.value_at(mouse.x));
            }
            onPositionChanged: mouse => {
                if (pressed)
                    Settings.set_ram_gb(card.value_at(mouse.x));
            }
        }
    }

    Label {
        x: 32
        y: 127
        height: 17
        text: "2 ГБ"
        font.pixelSize: 12
        color: Theme.muted
    }

    Label {
        x: card.width - 68
        y: 127
        height: 17
        text: "16 ГБ"
        font.pixelSize: 12
        color: Theme.muted
    }

    SecondaryButton {
        id: reset

        x: 32
        y: 153
        width: 139
        text: "По умолчанию"
        // Lit by the pointer alone, not by a key held down.
        lit_text_color: hovered ? Theme.text : Theme.muted
        onClicked: Settings.reset_ram_gb()
    }

    Label {
        objectName: "settings_status"
        x: 200
        y: 165
        width: card.width - 231
        height: 18
        text: Settings.settings_status
        font.pixelSize: 13
        horizontalAlignment: Text.AlignRight
        color: Settings.settings_status_error ? Theme.error : Theme.muted
        elide: Text.ElideRight
    }
}
