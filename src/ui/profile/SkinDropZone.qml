import QtQuick
import Tavrel

// Makes its parent a place to drop a skin on.
DropZone {
    readonly property bool skin_drag_over: enabled && file_drag_over && Profile.is_skin_file(paths)

    anchors.fill: parent
    enabled: Profile.takes_drops
    onFiles_dropped: dropped => Profile.drop_files(dropped, true)
}
