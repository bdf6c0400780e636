pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// The frame of every dialog: the page dimmed behind, a white card centred on it (at most the window
// width less 32, and below the top strip where the window buttons lie above everything), a title, the
// content (scrolled when it does not fit) and a row of actions at the bottom right that never scrolls away. Escape, and a press
// on the dimmed page when `dismissOnScrim`, emit `dismissed` (the dialog then calls state.cancel()).
FocusScope {
    id: frame
    default property alias content: body.data
    property alias actions: actionRow.data
    property string title
    property real preferredWidth: 480
    property bool dismissOnScrim: false
    // The height the content may take before it has to scroll (the title and the actions stay).
    readonly property real bodyRoom: cardMaxHeight - 2 * TilloraTheme.spacingXl
                                     - titleRoom
                                     - (actionRow.visible ? actionRow.height + TilloraTheme.spacingL : 0)
    readonly property real titleRoom: titleText.visible ? titleText.implicitHeight + TilloraTheme.spacingL : 0
    readonly property real cardMaxHeight: TilloraTheme.dialogMaxHeight(height, TilloraTheme.spacingXxl / 2)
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
        height: Math.min(frame.titleRoom + body.implicitHeight
                         + (actionRow.visible ? actionRow.height + TilloraTheme.spacingL : 0) + 2 * TilloraTheme.spacingXl,
                         frame.cardMaxHeight)
        radius: TilloraTheme.dialogRadius
        color: TilloraTheme.surface
        border.width: TilloraTheme.cardBorderWidth
        border.color: TilloraTheme.cardBorder
        clip: true

        // Presses on the card stay on the card.
        MouseArea { anchors.fill: parent }

        AppText {
            id: titleText
            x: TilloraTheme.spacingXl
            y: TilloraTheme.spacingXl
            width: parent.width - 2 * TilloraTheme.spacingXl
            visible: frame.title !== ""
            text: frame.title
            textStyle: TilloraTheme.TitleLarge
            wrapMode: Text.Wrap
        }

        // Only the content scrolls: the title and the actions stay in view.
        Flickable {
            id: scroller
            objectName: "dialogScroller"
            x: TilloraTheme.spacingXl
            y: TilloraTheme.spacingXl + frame.titleRoom
            width: parent.width - 2 * TilloraTheme.spacingXl
            height: Math.max(0, actionRow.y - y - (actionRow.visible ? TilloraTheme.spacingL : 0))
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            clip: true

            Column {
                id: body
                width: parent.width
                spacing: TilloraTheme.spacingM
            }
        }
        // The bar stands in the card's margin, beside the content rather than over its right edge.
        ScrollHint {
            flickable: scroller
            width: scroller.width + TilloraTheme.spacingM
        }

        Row {
            id: actionRow
            objectName: "dialogActions"
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.spacingXl
            y: card.height - TilloraTheme.spacingXl - height
            spacing: TilloraTheme.spacingS
            visible: children.length > 0
            height: visible ? implicitHeight : 0
        }
    }
}
