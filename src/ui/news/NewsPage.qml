pragma ComponentBehavior: Bound
import QtQuick
import Tavrel

// The community's news, one card a post. The page reads the feed but never loads it: opening the news section does,
// and so does "Повторить".
Rectangle {
    id: page

    radius: 14
    color: Theme.panel

    Label {
        x: 40
        y: 32
        height: 40
        text: "Описание обновлений"
        font.pixelSize: 32
    }

    Label {
        x: 40
        y: 76
        width: page.width - (News.news_loading ? 80 : 188)
        height: 22
        visible: News.news_loading || News.news_notice !== ""
        text: News.news_loading ? "Загрузка новостей…" : News.news_notice
        font.pixelSize: 11
        color: Theme.muted
        elide: Text.ElideRight
    }

    ShadowButton {
        x: page.width - 140
        y: 76
        width: 100
        height: 22
        visible: !News.news_loading && News.news_notice !== ""
        text: "Повторить"
        font_size: 11
        radius: 8
        color: "transparent"
        hover_color: Theme.raised
        pressed_color: Theme.card_active
        onClicked: {
            // The button goes while the feed loads, and the keyboard would go with it.
            if (activeFocus)
                Shell.focus_main();
            News.reload_news();
        }
    }

    // Around the list while the keyboard scrolls it.
    Rectangle {
        anchors.fill: list
        anchors.margins: -4
        visible: list.activeFocus
        radius: 8
        color: "transparent"
        border.color: Theme.focus_ring
    }

    ScrollArea {
        id: list

        readonly property real line: 40

        x: 40
        y: 104
        width: page.width - 80
        height: page.height - 144
        contentHeight: posts.height + 16
        activeFocusOnTab: true

        Keys.onPressed: event => {
            const moves = new Map([[Qt.Key_Up, -line], [Qt.Key_Down, line], [Qt.Key_PageUp, line - height],
                                   [Qt.Key_PageDown, height - line], [Qt.Key_Home, -contentHeight],
                                   [Qt.Key_End, contentHeight]]);
            event.accepted = moves.has(event.key);
            if (event.accepted)
                scroll_to(contentY + moves.get(event.key));
        }

        Accessible.role: Accessible.List
        Accessible.name: "Лента новостей"

        Column {
            id: posts

            width: list.width

            Repeater {
                id: cards

                model: News.news_posts

                PostCard {
                    width: posts.width
                    parted: index + 1 < cards.count
                }
            }
        }
    }
}
