import QtQuick

// Scrolls its content vertically, without a bar, and keeps the control that has the keyboard focus in view.
// The owner sets contentHeight.
Flickable {
    id: area

    readonly property Item focused_item: Window.activeFocusItem

    function holds(item: Item): bool {
        while (item && item !== contentItem)
            item = item.parent;
        return item !== null;
    }

    function scroll_to(y: real) {
        contentY = Math.max(0, Math.min(y, contentHeight - height));
    }

    function reveal(item: Item) {
        const margin = 16;
        const top = item.mapToItem(contentItem, 0, 0).y;
        scroll_to(Math.min(Math.max(contentY, top + item.height + margin - height), top - margin));
    }

    contentWidth: width
    clip: true
    pixelAligned: true
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds

    function keep_focus_in_view() {
        if (holds(focused_item))
            reveal(focused_item);
    }

    onFocused_itemChanged: keep_focus_in_view()
    // Messages that grow the content, or a window that shrinks, may push the control out of sight meanwhile.
    onContentHeightChanged: keep_focus_in_view()
    onHeightChanged: keep_focus_in_view()
}
