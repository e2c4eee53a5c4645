import QtQuick
import Tavrel

// The player's account and skin. What must outlive the page, its scroll position included, is kept by Profile.
Rectangle {
    id: page

    // The control that put the open question, and whether it held the keyboard without showing it, as after a click.
    property Item asker: null
    property bool asker_quiet: false

    // The dialog is made and dropped here rather than by a binding, to see who asks before it takes the keyboard.
    function show_dialog() {
        const open = Profile.profile_dialog !== Profile.Dialog.None;
        if (open === dialog.active)
            return;
        if (open) {
            const focused = Window.activeFocusItem;
            asker = focused !== null && within(focused, cards) ? focused : null;
            const pressable = asker as Pressable;
            asker_quiet = pressable !== null && !pressable.focus_visible;
        }
        dialog.active = open;
        if (!open)
            give_keyboard_back();
    }

    // To the control that asked, as it held the keyboard; else where the cards last had it; else to the first.
    function give_keyboard_back() {
        const pressable = asker as Pressable;
        if (asker !== null && asker.visible && asker.enabled) {
            if (pressable !== null && asker_quiet)
                pressable.focus_quietly();
            else
                asker.forceActiveFocus();
        } else {
            cards.forceActiveFocus();
            if (Window.activeFocusItem === cards)
                cards.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
        }
        asker = null;
    }

    function within(item: Item, ancestor: Item): bool {
        for (let step = item; step !== null; step = step.parent) {
            if (step === ancestor)
                return true;
        }
        return false;
    }

    objectName: "profile_page"
    radius: 16
    color: Theme.panel

    Component.onCompleted: show_dialog()

    Connections {
        target: Profile

        function onProfile_dialog_changed() {
            page.show_dialog();
        }
    }

    DropZone {
        anchors.fill: parent
        enabled: Profile.takes_drops
        onFiles_dropped: paths => Profile.drop_files(paths, false)
    }

    Label {
        x: 40
        y: 32
        height: 40
        text: "Профиль"
        font.pixelSize: 32
    }

    Label {
        x: 40
        y: 79
        width: page.width - 80
        height: 17
        text: Profile.profile_status
        font.pixelSize: 11
        color: Profile.profile_status_error ? Theme.error : Theme.muted
        elide: Text.ElideRight
    }

    ScrollArea {
        id: scroll

        x: 32
        y: 104
        width: page.width - 64
        height: page.height - 108
        contentHeight: 486

        Component.onCompleted: scroll_to(Profile.profile_page_scroll)
        onContentYChanged: Profile.profile_page_scroll = contentY

        Connections {
            target: Profile

            function onProfile_page_scroll_changed() {
                if (scroll.contentY !== Profile.profile_page_scroll)
                    scroll.scroll_to(Profile.profile_page_scroll);
            }
        }

        // Remembers the control that had the keyboard before a dialog took it.
        FocusScope {
            id: cards

            // Escape closes an open nickname editor as its "Отмена" does, wherever on the cards the keyboard is.
            Keys.onEscapePressed: event => {
                event.accepted = Profile.nickname_editor_open && !Profile.busy;
                if (event.accepted)
                    Profile.cancel_nickname_editor();
            }

            SkinPreviewCard {
                id: preview

                x: 8
                width: Math.min(scroll.width * 0.4, 324)
                height: 480
            }

            Item {
                x: preview.x + preview.width + 24
                width: scroll.width - 8 - x

                AccountCard { id: account; width: parent.width; height: 184 }
                SkinUploadCard { y: 201; width: parent.width; height: 163 }
                AccountActionsCard { y: 384; width: parent.width; height: 96 }
            }
        }
    }

    // Sees every press on the page, and leaves it to whatever lies under it.
    MouseArea {
        anchors.fill: parent
        onPressed: mouse => {
            mouse.accepted = false;
            account.pressed_at(mapToItem(null, mouse.x, mouse.y));
        }
    }

    Loader {
        id: dialog

        anchors.fill: parent
        active: false
        source: "ProfileDialog.qml"
    }
}
