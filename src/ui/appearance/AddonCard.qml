import QtQuick
import Tavrel

// One row of the card list: an add-on, or at the end the tile that loads the player's own file.
Item {
    id: card

    required property var model
    // A file that the open tab takes is held over the list.
    property bool drop_lit: false

    readonly property bool installed_view: Appearance.appearance_filters.installed
    readonly property bool upload: model.upload

    function show_face() {
        face.setSource(upload ? "UploadTile.qml" : "CardBody.qml", {card: card});
    }

    height: 116

    onUploadChanged: show_face()
    Component.onCompleted: show_face()

    Rectangle {
        id: frame

        x: 16
        y: 12
        width: card.width - 32
        height: 104
        radius: 14
        color: card.model.upload ? "transparent" : Theme.card
        border.pixelAligned: false
        border.width: card.model.upload ? 0 : 0.3
        border.color: "#0fffffff"

        Loader {
            id: face

            anchors.fill: parent
        }
    }
}
