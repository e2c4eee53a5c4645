import QtQuick

// The behaviour of every button, link and check box, without a look. A click leaves the keyboard focus where it is.
Item {
    id: control

    readonly property bool hovered: enabled && area.containsMouse
    // Held down by the pointer, by Return or by Space.
    readonly property bool pressed: enabled && (area.pressed || area.key_held)
    // Whether to draw the keyboard focus.
    readonly property bool focus_visible: enabled && activeFocus && !area.pointer_focused

    signal clicked

    // Takes the keyboard focus, but shows it only from the next key press on.
    function focus_quietly() {
        forceActiveFocus();
        area.pointer_focused = true;
    }

    function is_activation(event) {
        return event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space;
    }

    activeFocusOnTab: true

    onActiveFocusChanged: {
        if (activeFocus)
            return;
        area.key_held = false;
        // Another program that has the keyboard for a while, as one that files are dragged from, gives it back to
        // this control as it had it: a control that showed no ring shows none then either.
        if (Window.active)
            area.pointer_focused = false;
    }

    Keys.onPressed: event => {
        area.pointer_focused = false;
        event.accepted = is_activation(event);
        if (event.accepted && !event.isAutoRepeat)
            area.key_held = true;
    }
    Keys.onReleased: event => {
        event.accepted = is_activation(event) && area.key_held;
        if (event.accepted && !event.isAutoRepeat) {
            area.key_held = false;
            control.clicked();
        }
    }

    // The states and the default action are in accessibility.cpp.
    Accessible.role: Accessible.Button

    MouseArea {
        id: area

        property bool key_held: false
        property bool pointer_focused: false

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onPressed: pointer_focused = control.activeFocus
        onClicked: control.clicked()
    }
}
