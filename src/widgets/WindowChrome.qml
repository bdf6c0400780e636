import QtQuick
import Tillora.Widgets

// The frameless window's own frame: the screen fills the window, a 6-pixel resize border lies above
// it and the window buttons sit at the top right above everything. Presses on the border still reach
// what lies beneath. On the guests' pages (`buttonsShown` false) there are no buttons: only staff leave.
Item {
    id: chrome
    default property alias content: holder.data
    readonly property int border: 6
    property bool buttonsShown: true

    Item {
        id: holder
        objectName: "chromeContent"
        anchors.fill: parent
    }

    component Handle: MouseArea {
        required property string edge
        objectName: "resize_" + edge
        onPressed: (mouse) => {
            WindowControls.startResize(edge)
            mouse.accepted = false
        }
    }

    Handle {
        edge: "left"; cursorShape: Qt.SizeHorCursor
        x: 0; y: chrome.border; width: chrome.border; height: chrome.height - 2 * chrome.border
    }
    Handle {
        edge: "right"; cursorShape: Qt.SizeHorCursor
        x: chrome.width - chrome.border; y: chrome.border; width: chrome.border; height: chrome.height - 2 * chrome.border
    }
    Handle {
        edge: "top"; cursorShape: Qt.SizeVerCursor
        x: chrome.border; y: 0; width: chrome.width - 2 * chrome.border; height: chrome.border
    }
    Handle {
        edge: "bottom"; cursorShape: Qt.SizeVerCursor
        x: chrome.border; y: chrome.height - chrome.border; width: chrome.width - 2 * chrome.border; height: chrome.border
    }
    Handle {
        edge: "topLeft"; cursorShape: Qt.SizeFDiagCursor
        x: 0; y: 0; width: chrome.border; height: chrome.border
    }
    Handle {
        edge: "topRight"; cursorShape: Qt.SizeBDiagCursor
        x: chrome.width - chrome.border; y: 0; width: chrome.border; height: chrome.border
    }
    Handle {
        edge: "bottomLeft"; cursorShape: Qt.SizeBDiagCursor
        x: 0; y: chrome.height - chrome.border; width: chrome.border; height: chrome.border
    }
    Handle {
        edge: "bottomRight"; cursorShape: Qt.SizeFDiagCursor
        x: chrome.width - chrome.border; y: chrome.height - chrome.border; width: chrome.border; height: chrome.border
    }

    WindowButtons {
        visible: chrome.buttonsShown
        anchors.top: parent.top
        anchors.right: parent.right
    }
}
