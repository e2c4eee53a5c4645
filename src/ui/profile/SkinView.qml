import QtQuick
import Tavrel

// The model, which the player turns and zooms, or the reason why it cannot be shown. It also takes a dropped skin.
Rectangle {
    id: view

    readonly property bool working: Profile.profile_viewer_notice === ""

    radius: 10
    color: Theme.background
    clip: true

    SkinViewer {
        objectName: "skin_viewer"
        anchors.fill: parent
        visible: view.working
        profile: Profile

        Accessible.role: Accessible.Graphic
    }

    // A ring in the card's colour rounds the picture's corners without a second render pass.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -border.width
        radius: view.radius + border.width
        color: "transparent"
        border.width: 6
        border.color: Theme.card
    }

    // Only the left button turns the model, but the release of any button ends a turn.
    MouseArea {
        anchors.fill: parent
        visible: view.working
        acceptedButtons: Qt.AllButtons
        preventStealing: true
        cursorShape: pressedButtons & Qt.LeftButton ? Qt.ClosedHandCursor : Qt.OpenHandCursor

        onPressed: mouse => {
            if (mouse.button === Qt.LeftButton)
                Profile.profile_pointer(Profile.Pointer.Press, mouse.x, mouse.y);
        }
        onPositionChanged: mouse => Profile.profile_pointer(Profile.Pointer.Move, mouse.x, mouse.y)
        onReleased: Profile.profile_pointer(Profile.Pointer.Release, mouseX, mouseY)
        onCanceled: Profile.profile_pointer(Profile.Pointer.Release, mouseX, mouseY)
        onWheel: wheel => Profile.profile_zoom(wheel.angleDelta.y)
    }

    Label {
        anchors.fill: parent
        anchors.margins: 12
        visible: !view.working
        text: Profile.profile_viewer_notice
        font.pixelSize: 11
        color: Theme.error
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }

    Rectangle {
        anchors.fill: parent
        radius: view.radius
        color: Qt.alpha(Theme.accent, drop.skin_drag_over ? 48 / 255 : 0)
        border.width: drop.skin_drag_over ? 2 : 0
        border.color: Theme.focus_ring

        Behavior on color {
            ColorFade { duration: 120 }
        }
    }

    Label {
        y: 327
        width: view.width
        height: 24
        visible: drop.skin_drag_over
        text: "Отпустите файл PNG"
        font.pixelSize: 11
        horizontalAlignment: Text.AlignHCenter
    }

    SkinDropZone { id: drop }
}
