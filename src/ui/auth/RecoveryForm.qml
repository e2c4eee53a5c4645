import QtQuick
import Tavrel

AuthForm {
    title: "Восстановление доступа"
    tall_title: true

    FormGap { height: 32 }
    FormField {
        label: "Email"
        text: Auth.auth_email
        message: Auth.auth_field_errors.email
        onEdited: text => Auth.auth_email = text
        onAccepted: Auth.auth_request_reset()
    }
    FormMessage {
        error: Auth.auth_error
        notice: Auth.auth_notice
    }
    FormGap { height: 16 }
    FormButton {
        caption: "Восстановить пароль"
        onClicked: Auth.auth_request_reset()
    }
    FormGap { height: 16 }
    ScreenLink {
        text: Auth.auth_changing_password ? "Вернуться назад" : "Вернуться ко входу"
        screen: Auth.Screen.SignIn
    }
}
