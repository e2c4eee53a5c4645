import QtQuick
import Tavrel

// The launcher's one window. Pages and overlays are named by file, so that each is loaded only when first shown.
FramelessWindow {
    id: window

    readonly property bool main_view_shown: Shell.signed_in && !Shell.settings_over_auth

    function shows(page: int): bool {
        return main_view_shown && Shell.current_page === page;
    }

    // To the control that opened a chooser, with its ring when the keyboard opened it. A chooser that a click opened,
    // or that a result brought up, leaves the keyboard on the page's first control, without a ring.
    function give_back_keyboard(opener: Item, ring: bool) {
        let target = opener;
        if (!(target as Pressable) || !target.visible || !target.enabled) {
            target = main_focus.nextItemInFocusChain(true);
            ring = false;
        }
        const pressable = target as Pressable;
        if (pressable && !ring)
            pressable.focus_quietly();
        else
            target.forceActiveFocus(Qt.TabFocusReason);
    }

    title: "Tavrel Launcher"

    Connections {
        target: Shell

        function onFocus_main_requested() {
            // An open dialog keeps the keyboard, and asks for this again as it closes.
            if (notice_dialog.active)
                return;
            if (!install_folder.active && install_folder.opener !== null)
                window.give_back_keyboard(install_folder.opener, install_folder.opener_ring);
            else
                main_focus.forceActiveFocus();
            install_folder.opener = null;
        }

        // Where Tab from the holder would go: the page's first control, or the rail's while the page has none.
        function onFocus_page_requested() {
            if (!notice_dialog.active)
                main_focus.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: Shell.window_radius
        color: Theme.background
    }

    Loader {
        objectName: "backdrop"
        anchors.fill: parent
        visible: window.shows(Shell.Page.Home) || (!Shell.signed_in && !Shell.settings_over_auth)
        source: "../home/Backdrop.qml"
    }

    TitleStrip {
        window: window
    }

    // Holds the keyboard focus while no control does; Tab goes on from here to the page.
    Item {
        id: main_focus

        objectName: "main_focus"
        focus: true
        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
    }

    Loader {
        objectName: "auth_flow"
        anchors.fill: parent
        active: !Shell.signed_in && !Shell.settings_over_auth
        source: "../auth/AuthView.qml"
    }

    Item {
        objectName: "page_area"
        x: 80
        y: 48
        width: window.width - 104
        height: window.height - 72

        Loader {
            objectName: "home_page"
            anchors.fill: parent
            active: window.shows(Shell.Page.Home)
            source: "../home/HomePage.qml"
        }

        Loader {
            objectName: "settings_page"
            anchors.fill: parent
            active: window.shows(Shell.Page.Settings) || Shell.settings_over_auth
            source: "../settings/SettingsPage.qml"
        }

        Loader {
            objectName: "profile_page"
            anchors.fill: parent
            active: window.shows(Shell.Page.Profile)
            source: "../profile/ProfilePage.qml"
        }

        Loader {
            objectName: "appearance_page"
            anchors.fill: parent
            active: window.shows(Shell.Page.Appearance)
            source: "../appearance/AppearancePage.qml"
        }

        Loader {
            objectName: "news_page"
            anchors.fill: parent
            active: window.shows(Shell.Page.News)
            source: "../news/NewsPage.qml"
        }
    }

    // Under the rail, whose tooltips reach over it.
    Loader {
        objectName: "social_links"
        anchors.fill: parent
        active: window.shows(Shell.Page.Home)
        source: "../news/SocialLinks.qml"
    }

    NavigationRail {
        height: window.height
    }

    Loader {
        id: install_folder

        // Who gets the keyboard back once the chooser has gone.
        property Item opener: null
        property bool opener_ring: false

        objectName: "install_folder"
        anchors.fill: parent
        active: Game.install_folder_visible && Shell.signed_in
        source: "../home/InstallFolderChooser.qml"
        onLoaded: {
            const chooser = item as ModalOverlay;
            opener = chooser.opener;
            opener_ring = chooser.opener_ring;
        }
    }

    Loader {
        id: notice_dialog

        anchors.fill: parent
        active: Shell.dialog_open && Shell.signed_in
        source: "NoticeDialog.qml"
    }

    // Above every overlay, whose dimming would hide it and take the click meant for its OK.
    Loader {
        x: Math.round((window.width - width) / 2)
        y: 45
        active: Shell.notice_text !== ""
        source: "NoticeBar.qml"
    }

    WindowButtons {
        x: window.width - 99
        y: 9
        window: window
    }

    ResizeEdges {
        anchors.fill: parent
        window: window
    }
}
