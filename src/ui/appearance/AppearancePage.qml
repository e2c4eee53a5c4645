import QtQuick
import Tavrel

// Resource packs, shaders and mods: the catalog and the player's own files. Appearance holds every rule; the page
// shows its state and hands it the player's wishes.
Rectangle {
    id: page

    // Whether the page waits for an answer in the bar over it.
    readonly property bool asking: Appearance.appearance_confirm_text !== "" || Appearance.appearance_remove_confirm
    property bool bar_open: false
    // The control that had the keyboard as the question opened, or else the one that asked it, which gets the keyboard
    // when the question closes.
    property Item opener: null
    // The player answered from the keyboard, so the control that gets it back shows that it has it.
    property bool answered_by_key: false
    // The opener waits for the page's work to end, while the first control holds the keyboard for it.
    property bool opener_waits: false
    // The list of the files that a batch left out is open.
    property bool listing: false
    // The control of the page that last had the keyboard while the window had it. A panel or another program in front
    // takes the keyboard from the window for a while, as work that disables the control takes it from the control,
    // and a question that opens meanwhile is still about that control.
    property Item keyboard_was_on: null
    readonly property Item focused_item: Window.activeFocusItem

    // Tabs, the view switch and the filters show the new cards from their top.
    function act_from_top(action: string, value: string) {
        grid.scroll_to_top();
        Appearance.appearance_action(action, value);
    }

    // A control of the page, not the scope that holds them.
    function holds(item: Item): bool {
        let above = item ? item.parent : null;
        while (above && above !== controls)
            above = above.parent;
        return above !== null;
    }

    function within(item: Item, ancestor: Item): bool {
        for (let step = item; step !== null; step = step.parent) {
            if (step === ancestor)
                return true;
        }
        return false;
    }

    function can_focus(item: Item): bool {
        return item !== null && item.visible && item.enabled;
    }

    function give_focus(item: Item) {
        const pressable = item as Pressable;
        if (pressable && !answered_by_key)
            pressable.focus_quietly();
        else
            item.forceActiveFocus(Qt.OtherFocusReason);
    }

    // The control that asked gets the keyboard back. One that the answer's work disables, as it disables every button
    // of the page, gets it once the work is done, unless the player has moved on; meanwhile, and in place of one that
    // is gone or stays disabled, the first control has it.
    function give_back_focus() {
        opener_waits = false;
        if (can_focus(opener))
            return give_focus(opener);
        give_focus(tabs.first);
        opener_waits = opener !== null && Appearance.busy;
    }

    function return_to_opener() {
        if (!opener_waits)
            return;
        opener_waits = false;
        if (can_focus(opener) && Window.activeFocusItem === tabs.first)
            give_focus(opener);
    }

    radius: 14
    color: Theme.panel

    // Only while the window has the keyboard does it tell where the player has put it.
    onFocused_itemChanged: {
        if (!Window.active || focused_item === null)
            return;
        if (holds(focused_item))
            keyboard_was_on = focused_item;
        else if (!within(focused_item, page))
            keyboard_was_on = null;
    }

    // In this order, so that the bar takes the keyboard only after the controls under it have let it go.
    onAskingChanged: {
        if (asking) {
            const removing = Appearance.appearance_confirm_text === "";
            const focused = holds(Window.activeFocusItem) ? Window.activeFocusItem : keyboard_was_on;
            opener = focused !== null ? focused : removing ? actions.remove_button : null;
            answered_by_key = false;
            opener_waits = false;
        }
        controls.enabled = !asking;
        bar_open = asking;
        if (!asking)
            give_back_focus();
    }

    Component.onCompleted: {
        controls.enabled = !asking;
        bar_open = asking;
    }

    Connections {
        target: Appearance

        function onBusy_changed() {
            if (!Appearance.busy && page.opener_waits)
                after_work.start();
        }
    }

    // Once the controls have followed the work's end.
    Timer {
        id: after_work

        interval: 0
        onTriggered: page.return_to_opener()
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
            id: tabs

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
            id: status_strip

            x: 40
            y: page.height - 37
            width: page.width - 376
            height: 30
            covered: refused.active
            onList_requested: by_key => {
                page.listing = true;
                (refused.item as RefusedFiles).start(by_key);
            }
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
            id: actions

            anchors.fill: parent
        }
    }

    Loader {
        id: bar

        anchors.fill: parent
        active: page.bar_open
        source: "RemovalBar.qml"
    }

    Connections {
        target: bar.item

        function onAnswered(by_key: bool) {
            page.answered_by_key = by_key;
        }
    }

    Loader {
        id: refused

        anchors.fill: parent
        active: page.listing && status_strip.lists
        source: "RefusedFiles.qml"
    }

    // A list whose batch has been summed up anew goes with it.
    Connections {
        target: status_strip

        function onListsChanged() {
            if (!status_strip.lists && page.listing) {
                page.listing = false;
                page.give_focus(tabs.first);
            }
        }
    }

    // The strip that opened the list gets the keyboard back, as it held it; without a list it is gone.
    Connections {
        target: refused.item

        function onClosed(by_key: bool) {
            page.listing = false;
            if (by_key)
                status_strip.opener.forceActiveFocus(Qt.TabFocusReason);
            else
                status_strip.opener.focus_quietly();
        }
    }
}
