import QtQuick
import Tavrel

// Asks before a step that is hard to take back. It stays open until Profile has the outcome.
ModalOverlay {
    id: dialog

    readonly property var wording: {
        switch (Profile.profile_dialog) {
        case Profile.Dialog.Nickname:
            return {
                title: "Изменить никнейм?",
                body: "Новый никнейм: " + Profile.nickname_editor_text + ". Постоянный Tavrel ID останется прежним.",
                action: "Изменить"
            };
        case Profile.Dialog.SignOut:
            return {
                title: "Выйти из аккаунта?",
                body: "Сессия будет завершена. " + (Profile.profile_skin_pending || Profile.nickname_editor_open
                    ? "Несохранённые изменения профиля будут отменены." : "Для следующего входа потребуется ваш аккаунт."),
                action: "Выйти"
            };
        case Profile.Dialog.Close:
            return {
                title: "Закрыть лаунчер?",
                body: "Несохранённые изменения профиля будут отменены. Вернитесь к профилю, чтобы сохранить их.",
                action: "Закрыть"
            };
        default:
            return {
                title: "Изменить пароль?",
                body: "Продолжим через код из письма. После смены пароля все сессии будут завершены.",
                action: "Продолжить"
            };
        }
    }

    title: wording.title
    color: "#99000000"
    radius: 16
    card.width: Math.min(width - 64, 520)
    card.height: 250
    card.border.color: "#14ffffff"

    onEscaped: Profile.cancel_dialog()

    // The Return that opened the dialog may still be held down.
    Keys.onPressed: event => {
        event.accepted = true;
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !event.isAutoRepeat)
            Profile.confirm_dialog();
    }

    Label {
        x: 24
        y: 20
        height: 32
        text: dialog.title
        font.pixelSize: 22
    }

    Label {
        x: 24
        y: 68
        width: dialog.card.width - 48
        height: 64
        text: dialog.wording.body
        font.pixelSize: 12
        color: Theme.muted
        verticalAlignment: Text.AlignTop
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }

    Label {
        objectName: "dialog_error"
        x: 24
        y: 132
        width: dialog.card.width - 48
        height: 40
        visible: text !== ""
        text: Profile.profile_dialog_error
        font.pixelSize: 10
        color: Theme.error
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }

    ShadowButton {
        objectName: "dialog_cancel"
        x: 24
        y: 190
        width: 158
        height: 38
        radius: 8
        text: "Отмена"
        color: "transparent"
        hover_color: Theme.accent
        disabled_color: color
        enabled: !Profile.busy
        onClicked: Profile.cancel_dialog()
    }

    ShadowButton {
        objectName: "dialog_confirm"
        x: dialog.card.width - 190
        y: 190
        width: 166
        height: 38
        radius: 12
        text: Profile.busy ? "Подождите…" : dialog.wording.action
        font_size: 12
        eased: true
        enabled: !Profile.busy
        onClicked: Profile.confirm_dialog()
    }
}
