import QtQuick
import Tavrel

// The standard change of a colour: `Behavior on color { ColorFade {} }`.
ColorAnimation {
    property bool eased: false

    duration: Theme.duration
    easing.type: Easing.BezierSpline
    easing.bezierCurve: eased ? Theme.ease_out : Theme.linear
}
