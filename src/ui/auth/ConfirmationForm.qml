import QtQuick
import Tavrel

// Takes the code from the letter, for a registration or for a recovery.
AuthForm {
    id: form

    readonly property bool recovering: Auth.auth_screen === Auth.Screen.ConfirmRecovery

    function submit() {
        if (recovering)
            Auth.auth_verify_reset();
        else
            Auth.auth_confirm_email();
    }

    title: recovering ? "Подтверждение восстановления" : "Подтвердите почту"
    tall_title: recovering

    FormMessage {
        gap: 14
        notice: Auth.auth_notice
    }
    FormGap { height: 24 }
    FormField {
        label: "Код из письма"
        text: Auth.auth_code
        message: Auth.auth_field_errors.code
        onEdited: text => Auth.auth_code = text
        onAccepted: form.submit()
    }
    FormMessage { error: Auth.auth_error }
    FormGap { height: 16 }
    FormButton {
        caption: "Подтвердить"
        onClicked: form.submit()
    }
    FormGap { height: 16 }
    TextLink {
        readonly property int seconds: Auth.auth_resend_seconds

        anchors.horizontalCenter: parent.horizontalCenter
        text: seconds > 0 ? `Повторная отправка через ${seconds} с` : "Отправить код повторно"
        color: Theme.muted
        enabled: !Auth.auth_busy && seconds <= 0
        onClicked: Auth.auth_resend_code()
    }
    FormGap {}
    ScreenLink {
        text: "Вернуться назад"
        screen: form.recovering ? Auth.Screen.Recover : Auth.Screen.Register
    }
}
