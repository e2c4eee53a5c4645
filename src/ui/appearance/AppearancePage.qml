import QtQuick
import Tavrel

// Resource packs, shaders and mods: the catalog and the player's own files. Appearance holds every rule; the page
// shows its state and hands it the player's wishes.
Rectangle {
    id: page

    // Whether the page waits for an answer in the bar over it.
    readonly property bool asking: Appearance.appearance_confirm_text !== "" || Appearance.appearance_remove_confirm
    property bool bar_open: false
    // Gets the keyboard back when the bar closes.
    property Item focus_before: null

    // Tabs, the view switch and the filters show the new cards from their top.
    function act_from_top(action: string, value: string) {
        grid.scroll_to_top();
        Appearance.appearance_action(action, value);
    }

    radius: 14
    color: Theme.panel

    // In this order, so that the bar takes the keyboard only after the controls under it have let it go.
    onAskingChanged: {
        if (asking)
            focus_before = Window.activeFocusItem;
        controls.enabled = !asking;
        bar_open = asking;
        if (!asking) {
            if (focus_before)
                focus_before.forceActiveFocus();
            else
                Shell.focus_main();
        }
    }

    Component.onCompleted: {
        controls.enabled = !asking;
        bar_open = asking;
    }

    FocusScope {
        id: controls

        anchors.fill: parent

        Label {
            x: 40
            y: 32
            width: 432
            height: 40
            text: "Дополнения"
            font.pixelSize: 32
        }

        CategoryTabs {
            x: 40
            y: 73
            onChosen: tab => page.act_from_top("category", tab)
        }

        CardGrid {
            id: grid

            x: 40
            y: 104
            width: page.width - 376
            height: page.height - 144
            takes_drops: !page.asking
        }

        StatusStrip {
            x: 40
            y: page.height - 37
            width: page.width - 376
            height: 30
        }

        Item {
            x: page.width - 312
            y: 104
            width: 272
            height: 320

            SearchBox {}

            ViewSwitch {
                y: 52
                onChosen: view => page.act_from_top("catalog-view", view)
            }

            FilterChips {
                y: 108
                onToggled: filter => page.act_from_top("filter", filter)
            }
        }

        ActionButtons {
            anchors.fill: parent
        }
    }

    Loader {
        anchors.fill: parent
        active: page.bar_open
        source: "RemovalBar.qml"
    }
}
