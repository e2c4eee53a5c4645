import QtQuick
import Tavrel

// The standard change of a length: `Behavior on x { Glide {} }`.
NumberAnimation {
    duration: Theme.duration
    easing.type: Easing.BezierSpline
    easing.bezierCurve: Theme.ease_out
}
