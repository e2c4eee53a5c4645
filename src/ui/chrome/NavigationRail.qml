import QtQuick
import Tavrel

// The column of page buttons at the window's left edge.
Item {
    component RailButton: ShadowButton {
        id: button

        required property string label
        required property int page

        x: 20
        width: 40
        height: 40
        eased: true
        color: "transparent"
        hover_color: Theme.accent
        selected: page === (Shell.settings_over_auth ? Shell.Page.Settings : Shell.current_page)

        Accessible.name: label
        // A hidden button is no more there for a screen reader than for the eye.
        Accessible.ignored: !visible

        Tooltip {
            x: 52
            y: 4
            visible: button.visible && button.hovered
            text: button.label
        }
    }

    component PageButton: RailButton {
        visible: Shell.signed_in
        onClicked: {
            if (Shell.signed_in)
                Shell.navigate(page);
        }
    }

    width: 80

    PageButton {
        y: 80
        label: "Главная"
        icon: "home"
        page: Shell.Page.Home
    }

    PageButton {
        y: 132
        label: "Настройки"
        icon: "gear"
        page: Shell.Page.Settings
        visible: Shell.signed_in || Shell.settings_over_auth
    }

    PageButton {
        y: 184
        label: "Дополнения"
        icon: "layers"
        page: Shell.Page.Appearance
    }

    PageButton {
        y: 236
        label: "Новости"
        icon: "megaphone"
        page: Shell.Page.News
    }

    RailButton {
        // Signed out on the sign-in form itself there is nothing to go back to: the icon keeps its place, but is no
        // control there. A request that runs holds it, as it holds the forms' own links.
        readonly property bool acts: Shell.signed_in || Auth.auth_return_offered

        y: parent.height - 60
        label: Shell.signed_in ? "Профиль" : "Вернуться ко входу"
        icon: "person"
        page: Shell.Page.Profile
        enabled: acts && (Shell.signed_in || Shell.settings_over_auth || !Auth.auth_busy)
        disabled_color: "transparent"
        onClicked: {
            if (Shell.signed_in) {
                Shell.open_profile();
                return;
            }
            // The button goes dim on the form it leads to, and so would take the keyboard nowhere.
            const by_key = focus_visible;
            Auth.auth_return_to_sign_in();
            if (by_key)
                Shell.focus_page();
        }

        Accessible.ignored: !acts
    }
}
