import QtQuick

// assets/icons/<name>.svg, drawn sharp at any size.
Image {
    required property string name
    property int size: 20
    // Replaces the icon's own colours unless it is transparent.
    property color tint: "transparent"

    width: size
    height: size
    sourceSize.width: size
    sourceSize.height: size
    source: name === "" ? "" : "image://icon/" + name + "/" + tint.toString().slice(1)

    Accessible.role: Accessible.Graphic
}
