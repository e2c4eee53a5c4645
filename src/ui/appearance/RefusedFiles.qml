pragma ComponentBehavior: Bound
import QtQuick
import Tavrel

// Every file of the last batch that was not added, with its whole name and why. The arrow and page keys scroll a list
// longer than the card; Escape, «Закрыть» or a click beside the card closes it.
ModalOverlay {
    id: list

    // Whether the keyboard closed it.
    signal closed(bool by_key)

    // Opened by a key, the button shows that it has the keyboard; opened by a click, it has it without a ring.
    function start(by_key: bool) {
        if (by_key)
            close_button.forceActiveFocus(Qt.TabFocusReason);
        else
            close_button.focus_quietly();
    }

    function scroll_by(step: real) {
        files.scroll_to(files.contentY + step);
    }

    title: "Эти файлы не добавлены"
    radius: 14
    card.width: Math.min(width - 60, 560)
    card.height: Math.min(height - 40, rows.height + 136)

    onEscaped: closed(true)
    onClicked_outside: closed(false)

    Keys.onUpPressed: scroll_by(-40)
    Keys.onDownPressed: scroll_by(40)
    Keys.onPressed: event => {
        const page = files.height - 40;
        if (event.key === Qt.Key_PageUp)
            scroll_by(-page);
        else if (event.key === Qt.Key_PageDown)
            scroll_by(page);
        else if (event.key === Qt.Key_Home)
            files.scroll_to(0);
        else if (event.key === Qt.Key_End)
            files.scroll_to(files.contentHeight);
        else
            return;
        event.accepted = true;
    }

    Label {
        x: 20
        y: 16
        width: list.card.width - 40
        height: 26
        text: list.title
        font.pixelSize: 18
    }

    ScrollArea {
        id: files

        objectName: "refused_files"
        x: 20
        y: 56
        width: list.card.width - 40
        height: list.card.height - 136
        contentHeight: rows.height

        Column {
            id: rows

            width: files.width
            spacing: 12

            Repeater {
                model: Appearance.appearance_refused

                Column {
                    id: row

                    required property var modelData

                    width: rows.width
                    spacing: 2

                    Label {
                        width: row.width
                        text: row.modelData.name
                        font.pixelSize: 13
                        // A file's name may have no space to break at.
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    }

                    Label {
                        width: row.width
                        text: row.modelData.reason
                        font.pixelSize: 12
                        color: Theme.muted
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    ShadowButton {
        id: close_button

        objectName: "refused_close"
        x: list.card.width - 20 - width
        y: list.card.height - 64
        width: 158
        height: 44
        radius: 12
        text: "Закрыть"
        onClicked: list.closed(focus_visible)
    }
}
