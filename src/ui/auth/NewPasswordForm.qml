import QtQuick
import Tavrel

AuthForm {
    title: "Новый пароль"

    FormGap { height: 32 }
    FormField {
        label: "Новый пароль"
        password: true
        text: Auth.auth_password
        message: Auth.auth_field_errors.password
        onEdited: text => Auth.auth_password = text
        onAccepted: Auth.auth_reset_password()
    }
    FormGap {}
    FormField {
        label: "Повтор нового пароля"
        password: true
        text: Auth.auth_password_repeat
        message: Auth.auth_field_errors.confirm
        onEdited: text => Auth.auth_password_repeat = text
        onAccepted: Auth.auth_reset_password()
    }
    FormMessage {
        error: Auth.auth_error
        notice: "От 8 до 128 символов"
    }
    FormGap { height: 16 }
    FormButton {
        caption: "Сохранить пароль"
        onClicked: Auth.auth_reset_password()
    }
    FormGap { height: 16 }
    ScreenLink {
        text: Auth.auth_changing_password ? "Вернуться назад" : "Вернуться ко входу"
        screen: Auth.Screen.SignIn
    }
}
