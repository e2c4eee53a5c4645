import QtQuick

// Empty space between two rows of a form.
Item {
    // A column skips what has no width.
    width: 1
    height: 12
}
