import QtQuick
import Tavrel

// Shown while the stored session is checked, and when that has failed.
AuthForm {
    id: check

    readonly property bool checking: Auth.auth_screen === Auth.Screen.Check

    title: checking ? "Проверка авторизации" : "Вход в аккаунт"
    tall_title: true
    spacing: 16

    Feedback {
        width: check.width
        horizontalAlignment: Text.AlignHCenter
        text: !check.checking ? "Вернитесь ко входу с электронной почтой."
            : Auth.auth_busy ? "Подождите…"
            : Auth.auth_error
        color: check.checking && Auth.auth_error !== "" ? Theme.error : Theme.muted
    }
    FormButton {
        visible: check.checking && !Auth.auth_busy
        caption: "Повторить проверку"
        onClicked: Auth.auth_retry_check()
    }
    TextLink {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: !check.checking || !Auth.auth_busy
        text: "Перейти ко входу"
        color: Theme.muted
        onClicked: Auth.auth_show_screen(Auth.Screen.SignIn)
    }
}
