import QtQuick
import Tavrel

// A dark button that turns violet under the pointer.
ShadowButton {
    font_size: 12
    color: Theme.background
    hover_color: Theme.accent
    disabled_color: color
    text_color: Theme.muted
}
