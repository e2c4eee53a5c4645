import QtQuick
import Tavrel

// The landscape behind the home page and the sign-in forms.
BackdropPicture {
    radius: Shell.window_radius

    // Keeps the rail's icons legible.
    Rectangle {
        width: 200
        height: parent.height
        radius: parent.radius
        gradient: Gradient {
            orientation: Gradient.Horizontal

            GradientStop { position: 0; color: "#b014122b" }
            GradientStop { position: 1; color: "#0014122b" }
        }
    }
}
