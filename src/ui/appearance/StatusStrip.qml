import QtQuick
import Tavrel

// What the last action came to, or what stands in its way, in the free strip under the cards. Two lines fit, for a
// batch of files that names those it could not add. A sum too long for them gives way to a shorter one; either way a
// click on the strip, or Return or Space once it has the keyboard, lists every file left out with its reason in full.
Item {
    id: strip

    // There is a list of files left out to show.
    readonly property bool lists: Appearance.appearance_refused.length > 0
    // The control that opens the list, shown while there is one.
    readonly property Pressable opener: button
    readonly property bool fits: !whole.truncated
    // The list lies over the strip: its button is out of reach, and so is its hint, whatever the pointer last told.
    property bool covered: false

    signal list_requested(bool by_key)

    // The status as it would be drawn, to tell whether it fits.
    Label {
        id: whole

        width: strip.width
        visible: false
        text: Appearance.appearance_status
        font.pixelSize: 12
        lineHeight: 14
        lineHeightMode: Text.FixedHeight
        wrapMode: Text.Wrap
        maximumLineCount: 2

        Accessible.name: ""
    }

    Label {
        objectName: "appearance_status"
        anchors.fill: parent
        text: strip.lists && !strip.fits ? Appearance.appearance_status_brief : Appearance.appearance_status
        font.pixelSize: 12
        lineHeight: 14
        lineHeightMode: Text.FixedHeight
        color: button.hovered ? Theme.text : Theme.muted
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight

        // A shorter sum on the screen leaves the whole one to a screen reader.
        Accessible.name: Appearance.appearance_status
    }

    Pressable {
        id: button

        anchors.fill: parent
        visible: strip.lists
        onClicked: strip.list_requested(focus_visible)

        Accessible.name: "Показать причины"

        Item {
            anchors.fill: parent
            anchors.leftMargin: -6
            anchors.rightMargin: -6
            // Clear of the cards above and of the page's edge below.
            anchors.topMargin: -2
            anchors.bottomMargin: -3
            visible: button.focus_visible

            FocusRing {
                outer_radius: 10
            }
        }

        Tooltip {
            y: -36
            visible: button.hovered && !strip.covered
            text: "Показать каждый файл и причину"
        }
    }
}
