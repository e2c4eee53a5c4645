import QtQuick
import Tavrel

AuthForm {
    title: "Вход"

    FormGap { height: 32 }
    FormField {
        label: "Логин (email)"
        text: Auth.auth_email
        message: Auth.auth_field_errors.email
        onEdited: text => Auth.auth_email = text
        onAccepted: Auth.auth_login()
    }
    FormGap {}
    FormField {
        label: "Пароль"
        password: true
        text: Auth.auth_password
        message: Auth.auth_field_errors.password
        onEdited: text => Auth.auth_password = text
        onAccepted: Auth.auth_login()
    }
    FormMessage {
        error: Auth.auth_error
        notice: Auth.auth_notice
    }
    FormGap { height: 16 }
    FormButton {
        caption: "Войти"
        onClicked: Auth.auth_login()
    }
    FormGap { height: 16 }
    TextLink {
        text: "Забыли пароль?"
        enabled: !Auth.auth_busy
        onClicked: Auth.auth_show_screen(Auth.Screen.Recover)
    }
    FormGap {}
    ScreenLink {
        question: "Нет аккаунта?"
        text: "Зарегистрироваться"
        screen: Auth.Screen.Register
    }
}
