import QtQuick
import Tavrel

// The launcher's own settings and, for a player who is signed in, the game client's. It shows what the models hold
// and only asks them for changes, so it can be closed and opened again at any time without loss.
Rectangle {
    id: page

    // The card may have only just been given its reason, which the columns would place no sooner than the next frame.
    function reveal_client_card() {
        const block = client_settings.item as ClientSettings;
        if (!block)
            return;
        block.client_notices.forceLayout();
        cards.forceLayout();
        scroll.reveal(block.client_card);
    }

    // An answer lands in the client card below the buttons that asked for it; while the player looks at the card, the
    // card grows into view.
    function follow_client_card() {
        const block = client_settings.item as ClientSettings;
        if (!page.visible || !block)
            return;
        const top = block.client_card.mapToItem(scroll.contentItem, 0, 0).y;
        if (top < scroll.contentY + scroll.height && top + block.client_card.height > scroll.contentY)
            page.reveal_client_card();
    }

    radius: 16
    color: Theme.panel

    Connections {
        target: Game

        function onClient_card_requested() {
            page.reveal_client_card();
        }

        function onPack_status_changed() {
            page.follow_client_card();
        }
    }

    Connections {
        target: Shell

        function onStatus_text_changed() {
            page.follow_client_card();
        }
    }

    Label {
        x: 40
        y: 32
        height: 40
        text: "Настройки"
        font.pixelSize: 32
    }

    ScrollArea {
        id: scroll

        objectName: "settings_scroll"
        x: 40
        y: 104
        width: page.width - 80
        height: page.height - 104
        contentHeight: cards.height + 40
        // A drag on the slider moves the slider, never the page.
        interactive: !memory.slider_engaged

        Column {
            id: cards

            width: scroll.width
            spacing: 24

            MemoryCard {
                id: memory

                width: parent.width
            }

            WindowSizeCard {
                width: parent.width
            }

            Loader {
                id: client_settings

                width: parent.width
                active: Shell.signed_in
                visible: active
                source: "ClientSettings.qml"
            }

            TrayCard {
                width: parent.width
            }
        }
    }
}
