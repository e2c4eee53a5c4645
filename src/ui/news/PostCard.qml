import QtQuick
import Tavrel

// One post: its date, title and text, then its note and its link when it has them. The texts are shown as they came.
Column {
    id: card

    required property int index
    required property string body
    required property string date
    required property string heading
    required property string note
    required property string note_heading
    required property string title
    required property string url
    // Draws the line that parts it from the next post.
    property bool parted: false

    Label {
        width: card.width
        height: 20
        text: card.date
        color: Theme.muted
        elide: Text.ElideRight
    }

    Item {
        width: card.width
        height: 8
    }

    Label {
        width: card.width
        height: Math.max(implicitHeight + 4, 32)
        text: card.title
        font.pixelSize: 24
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignTop
    }

    Item {
        width: card.width
        height: card.heading !== "" ? 20 : 12
    }

    PostSection {
        width: card.width
        heading: card.heading
        text: card.body
    }

    Item {
        width: card.width
        height: 16 + note.height
        visible: card.note !== ""

        PostSection {
            id: note

            y: 16
            width: card.width
            heading: card.note_heading
            text: card.note
        }
    }

    Item {
        width: card.width
        height: 60
        visible: card.url !== ""

        ShadowButton {
            y: 16
            width: 190
            height: 44
            text: "Читать подробнее"
            radius: 8
            color: "transparent"
            hover_color: Theme.raised
            pressed_color: Theme.card_active
            onClicked: News.open_news_link(card.url)
        }
    }

    Item {
        width: card.width
        height: 64
        visible: card.parted

        Rectangle {
            y: 32
            width: parent.width
            height: 1
            color: "#424148"
        }
    }
}
