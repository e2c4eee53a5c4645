import QtQuick
import Tavrel

// The e-mail address, the password and signing out. Both actions ask first.
ProfileCard {
    id: card

    // The answer gives the keyboard back to the control that asked, so a click hands it over first, without a ring.
    function ask(asker: Pressable, question: int) {
        if (!asker.activeFocus)
            asker.focus_quietly();
        Profile.profile_dialog = question;
    }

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
            onClicked: card.ask(this, Profile.Dialog.Password)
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
        onClicked: card.ask(this, Profile.Dialog.SignOut)
    }
}
