import QtQuick
import Tavrel

// Thin grips along the window's four edges and in its four corners.
Item {
    id: frame

    required property FramelessWindow window

    component Grip: MouseArea {
        required property FramelessWindow window
        required property int edges
        readonly property int thickness: 5

        x: edges & Qt.LeftEdge ? 0 : edges & Qt.RightEdge ? window.width - thickness : thickness
        y: edges & Qt.TopEdge ? 0 : edges & Qt.BottomEdge ? window.height - thickness : thickness
        width: edges & (Qt.LeftEdge | Qt.RightEdge) ? thickness : window.width - 2 * thickness
        height: edges & (Qt.TopEdge | Qt.BottomEdge) ? thickness : window.height - 2 * thickness

        onPressed: window.start_window_resize(edges)
    }

    Grip { window: frame.window; edges: Qt.LeftEdge; cursorShape: Qt.SizeHorCursor }
    Grip { window: frame.window; edges: Qt.RightEdge; cursorShape: Qt.SizeHorCursor }
    Grip { window: frame.window; edges: Qt.TopEdge; cursorShape: Qt.SizeVerCursor }
    Grip { window: frame.window; edges: Qt.BottomEdge; cursorShape: Qt.SizeVerCursor }
    Grip { window: frame.window; edges: Qt.TopEdge | Qt.LeftEdge; cursorShape: Qt.SizeFDiagCursor }
    Grip { window: frame.window; edges: Qt.TopEdge | Qt.RightEdge; cursorShape: Qt.SizeBDiagCursor }
    Grip { window: frame.window; edges: Qt.BottomEdge | Qt.LeftEdge; cursorShape: Qt.SizeBDiagCursor }
    Grip { window: frame.window; edges: Qt.BottomEdge | Qt.RightEdge; cursorShape: Qt.SizeFDiagCursor }
}
