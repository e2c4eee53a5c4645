import QtQuick
import Tavrel

// Everything the player sees before signing in: the current account screen on a panel under the launcher's name.
Item {
    id: view

    // A short window leaves less room above and below the panel, so that the longest form keeps its last row in sight
    // with a message in it; a form that grows taller still scrolls.
    readonly property bool compact: height < 700
    readonly property int margin: compact ? 8 : 16
    readonly property int padding: 24
    readonly property int vertical_padding: compact ? 16 : 24

    ScrollArea {
        objectName: "auth_scroll"
        anchors.centerIn: parent
        width: panel.width
        height: Math.min(contentHeight, view.height)
        contentHeight: panel.y + panel.height + view.margin
        interactive: contentHeight > height

        Label {
            id: name

            y: view.margin
            width: panel.width
            height: 32
            text: "Tavrel Launcher"
            font.pixelSize: 28
            horizontalAlignment: Text.AlignHCenter
        }

        Card {
            id: panel

            objectName: "auth_panel"
            y: name.y + name.height + (view.compact ? 8 : 12)
            width: screen.width + 2 * view.padding
            height: screen.height + 2 * view.vertical_padding
            radius: 20
            color: Theme.panel

            Loader {
                id: screen

                objectName: "auth_form"
                x: view.padding
                y: view.vertical_padding
                // Every visit gets a fresh form.
                source: {
                    switch (Auth.auth_screen) {
                    case Auth.Screen.SignIn: return "LoginForm.qml";
                    case Auth.Screen.Register: return "RegisterForm.qml";
                    case Auth.Screen.ConfirmEmail:
                    case Auth.Screen.ConfirmRecovery: return "ConfirmationForm.qml";
                    case Auth.Screen.Recover: return "RecoveryForm.qml";
                    case Auth.Screen.NewPassword: return "NewPasswordForm.qml";
                    case Auth.Screen.Check:
                    case Auth.Screen.ReturnToSignIn: return "SessionCheck.qml";
                    }
                    return "";
                }
            }
        }
    }
}
