import QtQuick
import Tavrel

TextField {
    enabled: !Auth.auth_busy
}
