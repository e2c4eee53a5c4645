import QtQuick
import Tavrel

// The community's pages on four outside services, in a small bar at the top of the home page.
Item {
    component SocialButton: Pressable {
        id: button

        required property string keyword
        required property string label

        y: 5.0667
        width: 21.8667
        height: 21.8667

        Accessible.name: label
        onClicked: News.open_social_link(keyword)

        Glow {
            visible: button.hovered && !button.pressed
            radius: button.width / 2
        }

        Icon {
            anchors.fill: parent
            name: button.keyword
            size: 22
            opacity: button.pressed ? 0.65 : 1
        }

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: button.pressed ? "#18000000" : button.hovered ? "#32ffffff" : "transparent"
            border.color: Theme.focus_ring
            border.width: button.focus_visible ? 1.5 : 0

            Behavior on color {
                ColorAnimation { duration: 100 }
            }
        }

        // Hangs below the bar, from the button's left edge.
        Tooltip {
            y: 36 - button.y
            visible: button.hovered || button.focus_visible
            text: button.label
        }
    }

    Rectangle {
        x: 96
        y: 64
        width: 121.6
        height: 32
        radius: 10.1333
        color: "#b335353a"

        SocialButton {
            x: 8.8667
            keyword: "donatex"
            label: "DonateX"
        }

        SocialButton {
            x: 36.2
            keyword: "discord"
            label: "Discord"
        }

        SocialButton {
            x: 63.5333
            keyword: "twitch"
            label: "Twitch"
        }

        SocialButton {
            x: 90.8667
            keyword: "telegram"
            label: "Telegram"
        }
    }
}
