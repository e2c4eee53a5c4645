pragma ComponentBehavior: Bound
import QtQuick
import Tavrel

// The cards in a dark panel under the tabs. Only the cards in sight exist, and a selection or a new status leaves the
// list where it was. Files dropped here are imported into the open tab.
Rectangle {
    id: grid

    property bool takes_drops: true
    // A file that the open tab takes is held over the panel.
    readonly property bool drop_lit: zone.file_drag_over && Appearance.accepts_files(zone.paths)
    // The first tab joins the panel at its corner.
    readonly property bool square_corner: !Appearance.appearance_mods && !Appearance.appearance_shaders
    readonly property Item focused_item: Window.activeFocusItem

    function scroll_to_top() {
        list.positionViewAtBeginning();
    }

    function holds(item: Item): bool {
        while (item && item !== list.contentItem)
            item = item.parent;
        return item !== null;
    }

    // Brings a card that the keyboard reached into sight.
    function reveal(item: Item) {
        const margin = 12;
        const top = item.mapToItem(list.contentItem, 0, 0).y;
        const wanted = Math.min(Math.max(list.contentY, top + item.height + margin - list.height), top - margin);
        list.contentY = Math.max(list.originY, Math.min(wanted, list.originY + list.contentHeight - list.height));
    }

    objectName: "addon_cards"
    radius: 16
    color: Theme.background

    onFocused_itemChanged: {
        if (focused_item !== null && focused_item.parent === list.contentItem)
            pass_on.start();
        else if (holds(focused_item))
            reveal(focused_item);
    }

    // A list that loses the card under the keyboard, as a filter or a tab does, hands it to its current card, which
    // is no control: it goes on to that card's first control, which shows it, once the focus has settled.
    Timer {
        id: pass_on

        interval: 0
        onTriggered: {
            const card = grid.focused_item;
            if (card === null || card.parent !== list.contentItem)
                return;
            const control = card.nextItemInFocusChain(true);
            if (control !== null && grid.holds(control))
                control.forceActiveFocus(Qt.TabFocusReason);
        }
    }

    ListView {
        id: list

        objectName: "card_list"
        y: 4
        width: grid.width
        height: grid.height - 20
        clip: true
        pixelAligned: true
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 232
        model: Appearance.appearance_items
        delegate: AddonCard {
            width: list.width
            drop_lit: grid.drop_lit
        }

        Accessible.role: Accessible.List
    }

    Rectangle {
        anchors.fill: parent
        visible: grid.drop_lit
        radius: grid.radius
        color: "transparent"
        border.width: 2
        border.color: Theme.focus_ring
    }

    Rectangle {
        width: grid.radius
        height: grid.radius
        visible: grid.square_corner
        color: grid.color

        Rectangle {
            width: parent.width
            height: 2
            visible: grid.drop_lit
            color: Theme.focus_ring
        }

        Rectangle {
            width: 2
            height: parent.height
            visible: grid.drop_lit
            color: Theme.focus_ring
        }
    }

    DropZone {
        id: zone

        anchors.fill: parent
        enabled: grid.takes_drops
        onFiles_dropped: paths => Appearance.appearance_import(paths)
    }
}
