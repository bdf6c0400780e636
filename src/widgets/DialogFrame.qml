pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// The frame of every dialog: the page dimmed behind, a white card centred on it (at most the window
// width less 32, and below the top strip where the window buttons lie above everything), a title, the content and a row of actions at the bottom right. Escape, and a press
// on the dimmed page when `dismissOnScrim`, emit `dismissed` (the dialog then calls state.cancel()).
FocusScope {
    id: frame
    default property alias content: body.data
    property alias actions: actionRow.data
    property string title
    property real preferredWidth: 480
    property bool dismissOnScrim: false
    signal dismissed()

    anchors.fill: parent
    focus: true
    Keys.onEscapePressed: frame.dismissed()
    Component.onCompleted: forceActiveFocus()
    // The dialog host places the frame in its layer after making it: take the keyboard there too, or
    // the page below keeps it (and its Escape).
    onParentChanged: if (parent) forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.scrim
        // Presses never reach the page behind.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
            onClicked: if (frame.dismissOnScrim) frame.dismissed()
        }
    }

    Rectangle {
        id: card
        objectName: "dialogCard"
        x: (frame.width - width) / 2
        y: TilloraTheme.dialogTop(frame.height, height)
        width: TilloraTheme.dialogWidth(frame.width, frame.preferredWidth)
        height: Math.min(column.implicitHeight + 2 * TilloraTheme.spacingXl,
                         TilloraTheme.dialogMaxHeight(frame.height, TilloraTheme.spacingXxl / 2))
        radius: TilloraTheme.dialogRadius
        color: TilloraTheme.surface
        border.width: TilloraTheme.cardBorderWidth
        border.color: TilloraTheme.cardBorder
        clip: true

        // Presses on the card stay on the card.
        MouseArea { anchors.fill: parent }

        Flickable {
            anchors.fill: parent
            anchors.margins: TilloraTheme.spacingXl
            contentHeight: column.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            Column {
                id: column
                width: parent.width
                spacing: TilloraTheme.spacingL

                AppText {
                    width: parent.width
                    visible: frame.title !== ""
                    text: frame.title
                    textStyle: TilloraTheme.TitleLarge
                    wrapMode: Text.Wrap
                }
                Column {
                    id: body
                    width: parent.width
                    spacing: TilloraTheme.spacingM
                }
                Row {
                    id: actionRow
                    anchors.right: parent.right
                    spacing: TilloraTheme.spacingS
                    visible: children.length > 0
                }
            }
        }
    }
}
