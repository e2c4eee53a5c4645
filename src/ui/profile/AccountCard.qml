import QtQuick
import Tavrel

// Who the player is, and the way to another nickname.
ProfileCard {
    id: card

    // Whether the editor was last closed by a click, which gives the keyboard back to the button without a ring.
    property bool closed_by_pointer: false
    // The editor was open as the page came back, and its field is to have the keyboard.
    property bool field_waits: false

    // The nickname button opens the editor and then asks to confirm. Opened from the keyboard or by the pointer, the
    // editor takes the keyboard, to be typed into and closed with Escape at once; the button turns into a disabled
    // "Далее" that could not keep it anyway.
    function press_nickname_button() {
        if (Profile.nickname_editor_open) {
            // The question gives the keyboard back to the button, so a click hands it over first, without a ring.
            if (!nickname_button.activeFocus)
                nickname_button.focus_quietly();
            Profile.submit_nickname_editor();
            return;
        }
        Profile.open_nickname_editor();
        if (field.item)
            (field.item as Item).forceActiveFocus();
    }

    // The editor's parts exist only while it is open, so that a screen reader finds nothing of it otherwise. They are
    // made and dropped here rather than by bindings, to hand the keyboard back before they go.
    function show_editor() {
        const open = Profile.nickname_editor_open;
        if (!open && (holds_focus(field) || holds_focus(cancel_link))) {
            if (closed_by_pointer)
                nickname_button.focus_quietly();
            else
                nickname_button.focus = true;
        }
        closed_by_pointer = false;
        field.active = open;
        cancel_link.active = open;
    }

    // The keyboard, or the focus within the page while a dialog over it holds the keyboard for now. A control of
    // another card that the player moved the keyboard to keeps it.
    function holds_focus(part: Loader): bool {
        const item = part.item as Item;
        return item !== null && (item.activeFocus || (item.focus && Profile.profile_dialog !== Profile.Dialog.None));
    }

    // The ID field shows no caret, so a press anywhere else takes the keyboard from it, and the row shows the ID from
    // its start again. The copy keys work on it once the player presses in it anew.
    function pressed_at(point: point) {
        if (id_input.activeFocus && !id_input.contains(id_input.mapFromItem(null, point)))
            id_input.focus = false;
    }

    // An editor left open on another page takes the keyboard again as the page comes back, as it did when it opened,
    // unless a dialog over the page holds it.
    // The page's refresh disables the field for a moment, so the field takes the keyboard once the refresh is done.
    Component.onCompleted: {
        show_editor();
        field_waits = field.item !== null && Profile.profile_dialog === Profile.Dialog.None;
        take_keyboard_to_field();
    }

    function take_keyboard_to_field() {
        if (!field_waits || Profile.busy || !field.item)
            return;
        field_waits = false;
        (field.item as Item).forceActiveFocus();
    }

    Connections {
        target: Profile

        function onNickname_editor_open_changed() {
            card.field_waits = false;
            card.show_editor();
        }

        function onBusy_changed() {
            card.take_keyboard_to_field();
        }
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

    Loader {
        id: field

        x: 88
        y: 16
        // The loaded field takes this size.
        width: card.width - 232
        height: 36
        active: false
        sourceComponent: TextField {
            box_height: 36
            radius: 6
            color: Theme.background
            enabled: !Profile.busy
            label: "Новый никнейм"
            text: Profile.nickname_editor_text
            onEdited: text => Profile.nickname_editor_text = text
            onAccepted: Profile.submit_nickname_editor()
        }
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
        onClicked: card.press_nickname_button()
    }

    Loader {
        id: cancel_link

        x: nickname_button.x + (nickname_button.width - width) / 2
        y: 56
        active: false
        sourceComponent: TextLink {
            height: 22
            enabled: !Profile.busy
            text: "Отмена"
            color: Theme.muted
        }
    }

    Connections {
        target: cancel_link.item

        function onClicked() {
            card.closed_by_pointer = !(cancel_link.item as TextLink).focus_visible;
            Profile.cancel_nickname_editor();
        }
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

        // The input shows the same text as the row, so only this tells that it has the keyboard.
        Rectangle {
            x: -6
            y: -2
            width: parent.width + 12
            height: parent.height + 4
            radius: 10
            color: "transparent"
            border.color: id_input.activeFocus ? Theme.focus_ring : "transparent"

            Behavior on border.color {
                ColorFade {}
            }
        }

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
