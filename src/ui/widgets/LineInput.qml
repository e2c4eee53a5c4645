import QtQuick
import Tavrel

// A bare line of text that can be edited, or only selected and copied. TextField puts a box around it.
TextInput {
    // On a Russian layout the keys A, C, V and X report these letters, which the input does not know as shortcuts.
    function run_cyrillic_shortcut(event) {
        if ((event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) !== Qt.ControlModifier)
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
