import QtQuick
import Tavrel

// Who the player is, and the way to another nickname.
ProfileCard {
    id: card

    // Closing the editor hides a control that may hold the keyboard; the button that opens the editor takes it.
    function keep_keyboard(control: Item) {
        if (!control.visible && control.focus)
            nickname_button.focus = true;
    }

    Avatar {
        x: 16
        y: 16
        width: 56
        height: 56
        profile: Profile

        Accessible.role: Accessible.Graphic
    }

    Label {
        x: 88
        y: 16
        width: card.width - 232
        height: 26
        visible: !Profile.nickname_editor_open
        text: Auth.account_nickname
        font.pixelSize: 18
        elide: Text.ElideRight
    }

    TextField {
        id: nickname_field

        x: 88
        y: 16
        width: card.width - 232
        box_height: 36
        radius: 6
        color: Theme.background
        visible: Profile.nickname_editor_open
        enabled: !Profile.busy
        label: "Новый никнейм"
        text: Profile.nickname_editor_text
        onEdited: text => Profile.nickname_editor_text = text
        onAccepted: Profile.submit_nickname_editor()
        onVisibleChanged: card.keep_keyboard(nickname_field)
    }

    Label {
        x: 88
        y: Profile.nickname_editor_open ? 58 : 50
        height: 20
        text: Profile.profile_skin_saved ? "Аккаунт активен" : "Аккаунт Tavrel"
        font.pixelSize: 12
        color: Theme.muted
    }

    SecondaryButton {
        id: nickname_button

        objectName: "nickname_button"
        x: card.width - 128
        y: 16
        width: 112
        height: 36
        text: Profile.nickname_editor_open ? "Далее" : "Изменить"
        enabled: !Profile.busy && (!Profile.nickname_editor_open || Profile.nickname_edited)
        onClicked: Profile.nickname_editor_open ? Profile.submit_nickname_editor() : Profile.open_nickname_editor()
    }

    TextLink {
        id: cancel_link

        anchors.horizontalCenter: nickname_button.horizontalCenter
        y: 56
        height: 22
        visible: Profile.nickname_editor_open
        enabled: !Profile.busy
        text: "Отмена"
        color: Theme.muted
        onClicked: Profile.cancel_nickname_editor()
        onVisibleChanged: card.keep_keyboard(cancel_link)
    }

    // A line thinner than a pixel, drawn as a faint one.
    Rectangle {
        x: 16
        y: 88
        width: card.width - 32
        height: 1
        color: Qt.alpha(Theme.muted, 0.3)
    }

    DetailRow {
        y: 100
        caption: "Tavrel ID"
        // An input cannot elide, so it shows its own text only while it has the focus.
        value: id_input.activeFocus ? "" : Auth.account_id

        LineInput {
            id: id_input

            anchors.fill: parent
            readOnly: true
            autoScroll: activeFocus
            text: Auth.account_id
            font.pixelSize: 12
            color: activeFocus ? Theme.text : "transparent"

            Accessible.name: "Постоянный Tavrel ID"
        }
    }

    DetailRow { y: 124; caption: "Регистрация"; value: Auth.account_created }
    DetailRow { y: 148; caption: "Игровой UUID"; value: Auth.account_game_uuid || "Backend ещё не назначил" }
}
