import QtQuick
import Tavrel

// A place where files from the desktop may be dropped. Of overlapping zones the topmost enabled one gets them.
//
// Files are only ever taken as a copy: a source that is told that they moved removes them. So the answer is a copy or
// nothing, on entry and at every position update as at the drop, since each update is answered anew and would
// otherwise take whatever the source asks for. A source that offers no copy is turned away.
DropArea {
    id: zone

    // Dropped files are turned away, for `files_refused` to say why, rather than taken.
    property bool refuses: false
    // The local files over the zone; none while nothing is dragged over it.
    property var paths: []
    readonly property bool file_drag_over: containsDrag && paths.length > 0

    signal files_dropped(var paths)
    signal files_refused(var paths)

    // The files that the drag or drop `event` may leave here as copies.
    function copyable(event): var {
        return (event.supportedActions & Qt.CopyAction) ? Shell.droppable_paths(event.urls) : [];
    }

    function hold(drag) {
        paths = copyable(drag);
        if (paths.length > 0)
            drag.accept(Qt.CopyAction);
        else
            drag.accepted = false;
    }

    onEntered: drag => hold(drag)
    onPositionChanged: drag => hold(drag)
    onExited: paths = []
    onDropped: drop => {
        const dropped = copyable(drop);
        paths = [];
        if (dropped.length === 0 || refuses) {
            drop.accepted = false;
            if (dropped.length > 0)
                zone.files_refused(dropped);
        } else {
            drop.accept(Qt.CopyAction);
            zone.files_dropped(dropped);
        }
    }
}
