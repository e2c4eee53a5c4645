pragma ComponentBehavior: Bound
import QtQuick
import Tavrel

// What can be done with the selected cards, in the page's lower right corner.
Item {
    id: actions

    readonly property bool installed_view: Appearance.appearance_filters.installed
    readonly property var allowed: Appearance.appearance_allowed
    // Opens the question whether to remove the selection.
    readonly property Item remove_button: remove

    component Action: ShadowButton {
        x: actions.width - 312
        y: actions.height - 88
        width: 272
        height: 48
        radius: 12
        font_size: 16
        text_color: "white"
        lit_text_color: "white"
        hover_color: Theme.accent_hover
    }

    Action {
        visible: !actions.installed_view
        text: "Установить"
        enabled: !Appearance.busy && actions.allowed.install
        onClicked: Appearance.appearance_action("apply-selection", "install")
    }

    // Says what a press would do, and does it.
    Action {
        y: actions.height - 148
        visible: actions.installed_view && !Appearance.appearance_mods
        text: actions.allowed.enable ? "Включить" : "Отключить"
        enabled: !Appearance.busy && (actions.allowed.enable || actions.allowed.disable)
        onClicked: Appearance.appearance_action("apply-selection", actions.allowed.enable ? "enable" : "disable")
    }

    Action {
        id: remove

        visible: actions.installed_view
        text: "Удалить"
        color: Theme.danger
        hover_color: Theme.danger_hover
        pressed_color: Theme.danger_pressed
        enabled: !Appearance.busy && actions.allowed.remove
        onClicked: Appearance.appearance_remove_confirm = true
    }
}
