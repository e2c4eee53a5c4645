import QtQuick
import Tavrel

// A raised block on a page.
Rectangle {
    radius: 16
    color: Theme.card
}
