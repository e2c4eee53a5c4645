import QtQuick
import Tavrel

// Every text of the window. It is never read as markup, so it may show what a server sent.
Text {
    color: Theme.text
    font.family: Theme.font_family
    font.pixelSize: 14
    textFormat: Text.PlainText
    verticalAlignment: Text.AlignVCenter

    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
