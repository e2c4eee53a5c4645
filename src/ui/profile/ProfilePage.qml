import QtQuick
import Tavrel

// The player's account and skin. What must outlive the page, its scroll position included, is kept by Profile.
Rectangle {
    id: page

    objectName: "profile_page"
    radius: 16
    color: Theme.panel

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

            SkinPreviewCard {
                id: preview

                x: 8
                width: Math.min(scroll.width * 0.4, 324)
                height: 480
            }

            Item {
                x: preview.x + preview.width + 24
                width: scroll.width - 8 - x

                AccountCard { width: parent.width; height: 184 }
                SkinUploadCard { y: 201; width: parent.width; height: 163 }
                AccountActionsCard { y: 384; width: parent.width; height: 96 }
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: Profile.profile_dialog !== Profile.Dialog.None
        source: "ProfileDialog.qml"
        onActiveChanged: {
            if (!active)
                cards.forceActiveFocus();
        }
    }
}
