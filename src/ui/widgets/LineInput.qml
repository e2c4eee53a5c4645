import QtQuick
import Tavrel

// A bare line of text that can be edited, or only selected and copied. TextField puts a box around it.
TextInput {
    // The account forms take these shortcuts with Shift held too, but not with Control on macOS (Meta to Qt); the
    // other inputs refuse Shift and do not look at Meta.
    property bool shortcuts_take_shift: false

    // On a Russian layout the keys A, C, V and X report these letters, which the input does not know as shortcuts.
    function run_cyrillic_shortcut(event) {
        const refused = Qt.AltModifier | (shortcuts_take_shift ? Qt.MetaModifier : Qt.ShiftModifier);
        if (!(event.modifiers & Qt.ControlModifier) || (event.modifiers & refused))
            return false;
        switch (event.key) {
        case "Ф".charCodeAt(0): selectAll(); return true;
        case "С".charCodeAt(0): copy(); return true;
        case "М".charCodeAt(0): paste(); return true;
        case "Ч".charCodeAt(0): cut(); return true;
        }
        return false;
    }

    clip: true
    activeFocusOnTab: true
    selectByMouse: true
    font.family: Theme.font_family
    color: Theme.text
    selectedTextColor: Theme.text
    selectionColor: Theme.accent_pressed
    verticalAlignment: TextInput.AlignVCenter

    Keys.onPressed: event => event.accepted = run_cyrillic_shortcut(event)

    Accessible.role: Accessible.EditableText
}
