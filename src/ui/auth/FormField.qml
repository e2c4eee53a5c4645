import QtQuick
import Tavrel

TextField {
    enabled: !Auth.auth_busy
    shortcuts_take_shift: true
}
