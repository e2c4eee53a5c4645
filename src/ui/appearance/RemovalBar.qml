import QtQuick
import Tavrel

// Asks before the selection leaves the game folder, or before an imported file replaces one there. While it is open
// the pointer and the keyboard stay inside it; Escape answers "Отмена".
ModalOverlay {
    id: bar

    readonly property bool replacing: Appearance.appearance_confirm_text !== ""
    readonly property string question: replacing ? Appearance.appearance_confirm_text
        : "Удалить выбранные дополнения из игрового каталога? Копии останутся в профиле."

    // Before the answer is acted on, and whether it came from the keyboard.
    signal answered(bool by_key)

    function cancel(by_key: bool) {
        answered(by_key);
        Appearance.appearance_remove_confirm = false;
        Appearance.appearance_action("cancel", "");
    }

    function confirm(by_key: bool) {
        answered(by_key);
        if (replacing)
            Appearance.appearance_action("replace", "");
        else
            Appearance.appearance_action("apply-selection", "remove");
        Appearance.appearance_remove_confirm = false;
    }

    title: question
    drop_first: "ответьте на вопрос"
    color: "#a0000000"
    radius: 14
    card.width: Math.min(width - 60, 560)
    card.height: 165

    onEscaped: cancel(true)
    // The notice of files turned away speaks of the question asked then.
    onQuestionChanged: withdraw_drop_notice()

    Label {
        x: 20
        y: 14
        width: bar.card.width - 40
        height: 68
        text: bar.question
        // A file's name may have no space to break at.
        wrapMode: Text.Wrap
    }

    ShadowButton {
        x: 20
        y: 99
        width: 158
        height: 44
        radius: 8
        text: "Отмена"
        color: "transparent"
        hover_color: Theme.raised
        pressed_color: Theme.card_active
        // A key that lets go of the button leaves its ring on; a click does not.
        onClicked: bar.cancel(focus_visible)
    }

    ShadowButton {
        x: bar.card.width - 205
        y: 99
        width: 185
        height: 44
        radius: 12
        font_size: 16
        eased: true
        text: bar.replacing ? "Заменить" : "Удалить"
        onClicked: bar.confirm(focus_visible)
    }
}
