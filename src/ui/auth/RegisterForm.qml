import QtQuick
import Tavrel

AuthForm {
    id: form

    readonly property bool can_submit: terms.checked && !Auth.auth_busy

    function submit() {
        if (can_submit)
            Auth.auth_register();
    }

    title: "Регистрация"

    FormGap { height: 32 }
    FormField {
        label: "Ваш никнейм"
        text: Auth.auth_nickname
        message: Auth.auth_field_errors.nickname
        onEdited: text => Auth.auth_nickname = text
        onAccepted: form.submit()
    }
    FormGap {}
    FormField {
        label: "Логин (email)"
        text: Auth.auth_email
        message: Auth.auth_field_errors.email
        onEdited: text => Auth.auth_email = text
        onAccepted: form.submit()
    }
    FormGap {}
    FormField {
        label: "Пароль"
        password: true
        text: Auth.auth_password
        message: Auth.auth_field_errors.password
        onEdited: text => Auth.auth_password = text
        onAccepted: form.submit()
    }
    FormGap {}
    FormField {
        label: "Повторите пароль"
        password: true
        text: Auth.auth_password_repeat
        message: Auth.auth_field_errors.confirm
        onEdited: text => Auth.auth_password_repeat = text
        onAccepted: form.submit()
    }
    FormMessage { error: Auth.auth_error }
    FormGap {}
    TermsCheckbox { id: terms }
    FormGap {}
    FormButton {
        caption: "Зарегистрироваться"
        enabled: form.can_submit
        onClicked: form.submit()
    }
    FormGap {}
    ScreenLink {
        question: "Есть аккаунт?"
        text: "Войти"
        screen: Auth.Screen.SignIn
    }
}
