import QtQuick
import Tavrel

// A centred link to another account screen, perhaps after a question.
Row {
    id: row

    required property int screen
    property alias question: question.text
    property alias text: link.text

    anchors.horizontalCenter: parent.horizontalCenter
    spacing: 8

    Label {
        id: question

        height: link.height
        visible: text !== ""
        font.pixelSize: 12
        color: Theme.muted
    }

    TextLink {
        id: link

        enabled: !Auth.auth_busy
        onClicked: Auth.auth_show_screen(row.screen)
    }
}
