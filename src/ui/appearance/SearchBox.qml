pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tavrel

// Narrows the cards as the player types. The text is Appearance's, so it outlives the page.
Item {
    id: box

    width: 272
    height: 40

    // Rounder at the top than at the bottom, which a Rectangle cannot be.
    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            fillColor: Theme.card
            strokeWidth: input.activeFocus ? 1 : 0
            strokeColor: input.activeFocus ? Theme.focus_ring : Theme.hairline

            Behavior on strokeColor {
                ColorFade {}
            }

            startX: 16
            startY: 0.5
            PathLine { x: 256; y: 0.5 }
            PathArc { x: 271.5; y: 16; radiusX: 15.5; radiusY: 15.5 }
            PathLine { x: 271.5; y: 34 }
            PathArc { x: 266; y: 39.5; radiusX: 5.5; radiusY: 5.5 }
            PathLine { x: 6; y: 39.5 }
            PathArc { x: 0.5; y: 34; radiusX: 5.5; radiusY: 5.5 }
            PathLine { x: 0.5; y: 16 }
            PathArc { x: 16; y: 0.5; radiusX: 15.5; radiusY: 15.5 }
        }
    }

    MouseArea {
        width: 12
        height: box.height
        cursorShape: Qt.IBeamCursor
        onPressed: input.forceActiveFocus()
    }

    Label {
        x: 12
        width: 222
        height: box.height
        visible: input.text === "" && input.preeditText === ""
        text: "Поиск"
        font.pixelSize: 12
        color: Theme.muted
    }

    LineInput {
        id: input

        x: 12
        width: 222
        height: box.height
        font.pixelSize: 12
        // Shown only while the input has the keyboard: once made, the input leaves it to the delegate.
        cursorDelegate: Rectangle {
            objectName: "search_caret"
            width: 1
            visible: input.cursorVisible
            color: Theme.accent_pressed
        }
        onTextChanged: {
            if (text !== Appearance.appearance_search)
                Appearance.appearance_search = text;
        }

        Component.onCompleted: text = Appearance.appearance_search

        Accessible.name: "Поиск"

        Connections {
            target: Appearance

            function onAppearance_search_changed() {
                if (input.text !== Appearance.appearance_search)
                    input.text = Appearance.appearance_search;
            }
        }
    }

    Icon {
        x: 246
        y: 13
        name: "search"
        size: 14
    }
}
