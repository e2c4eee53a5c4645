import QtQuick
import Tavrel

// A form's main button.
ShadowButton {
    // The text while no request is running.
    property string caption

    width: 356
    height: 56
    radius: 12
    font_size: 16
    eased: true
    text: Auth.auth_busy ? "Подождите…" : caption
    enabled: !Auth.auth_busy
}
