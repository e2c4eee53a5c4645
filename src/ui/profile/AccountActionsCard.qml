import QtQuick
import Tavrel

// The e-mail address, the password and signing out. Both actions ask first.
ProfileCard {
    id: card

    title: "Управление аккаунтом"

    DetailRow {
        y: 42
        // Stops short of the button.
        width: sign_out.x - 8 - x
        caption: "E-mail"
        value: Auth.account_email || "Почта не добавлена"
    }

    DetailRow {
        y: 66
        caption: "Пароль"

        TextLink {
            objectName: "password_link"
            height: 20
            text: "Изменить"
            enabled: Auth.account_has_password && !Profile.busy
            onClicked: Profile.profile_dialog = Profile.Dialog.Password
        }
    }

    SecondaryButton {
        id: sign_out

        x: card.width - 112
        y: 30
        width: 96
        height: 36
        text: "Выйти"
        text_color: Theme.error
        enabled: !Profile.busy
        onClicked: Profile.profile_dialog = Profile.Dialog.SignOut
    }
}
