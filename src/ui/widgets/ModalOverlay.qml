import QtQuick
import Tavrel

// Dims its parent and keeps the pointer and the keyboard to a centred card, which holds the children. It is open for
// as long as it exists, so put it in a Loader. To start on a button, call its focus_quietly() once completed.
FocusScope {
    id: overlay

    default property alias content: card.data
    // The card's size and look: `card.width: 400`.
    readonly property alias card: card
    property string title
    property color color: "#a0000000"
    property real radius: Shell.window_radius
    // What the player is to do before files can be dropped.
    property string drop_first: "закройте это окно"
    // The notice that files dropped on it were turned away, while it is shown: it goes with the overlay.
    property string drop_told: ""

    signal escaped
    signal clicked_outside

    function withdraw_drop_notice() {
        if (drop_told !== "" && Shell.notice_text === drop_told)
            Shell.notice_text = "";
        drop_told = "";
    }

    // Gives the focus to the control next to one of the two stops that enclose the card.
    function enter_from(stop: Item) {
        const next = stop.nextItemInFocusChain(stop === first_stop);
        const target = next === first_stop || next === last_stop ? card : next;
        target.forceActiveFocus(Qt.TabFocusReason);
    }

    anchors.fill: parent

    // The control that had the keyboard before the overlay took it, and whether it showed that it had it.
    property Item opener: null
    property bool opener_ring: false

    Component.onCompleted: {
        opener = Window.activeFocusItem;
        const pressable = opener as Pressable;
        opener_ring = pressable !== null && pressable.focus_visible;
        forceActiveFocus();
    }
    Component.onDestruction: withdraw_drop_notice()

    Keys.onEscapePressed: escaped()
    Keys.onTabPressed: enter_from(first_stop)
    Keys.onBacktabPressed: enter_from(last_stop)

    Accessible.role: Accessible.Dialog
    Accessible.name: title

    Rectangle {
        anchors.fill: parent
        radius: overlay.radius
        color: overlay.color
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
        onClicked: mouse => {
            if (mouse.button === Qt.LeftButton)
                overlay.clicked_outside();
        }
    }

    // Files dropped on the overlay must not reach the page under it. The drop is refused, so that they stay where
    // they came from, and the notice says why.
    DropZone {
        anchors.fill: parent
        refuses: true
        onFiles_refused: paths => {
            overlay.drop_told = Shell.refused_drop(paths.length, overlay.drop_first);
            Shell.notice_text = overlay.drop_told;
        }
    }

    Item {
        id: first_stop

        activeFocusOnTab: true
        onActiveFocusChanged: {
            if (activeFocus)
                overlay.enter_from(last_stop);
        }
    }

    Card {
        id: card

        anchors.centerIn: parent

        MouseArea {
            anchors.fill: parent
        }
    }

    Item {
        id: last_stop

        activeFocusOnTab: true
        onActiveFocusChanged: {
            if (activeFocus)
                overlay.enter_from(first_stop);
        }
    }
}
