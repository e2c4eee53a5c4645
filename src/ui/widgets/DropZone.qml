import QtQuick
import Tavrel

// A place where files from the desktop may be dropped. Of overlapping zones the topmost enabled one gets them.
DropArea {
    id: zone

    // The local files over the zone; none while nothing is dragged over it.
    property var paths: []
    readonly property bool file_drag_over: containsDrag && paths.length > 0

    signal files_dropped(var paths)

    onEntered: drag => {
        paths = Shell.droppable_paths(drag.urls);
        drag.accepted = paths.length > 0;
    }
    onExited: paths = []
    onDropped: drop => {
        const dropped = Shell.droppable_paths(drop.urls);
        paths = [];
        if (dropped.length > 0) {
            // Anything but a copy would let the file manager remove the player's file.
            drop.accept(Qt.CopyAction);
            zone.files_dropped(dropped);
        }
    }
}
