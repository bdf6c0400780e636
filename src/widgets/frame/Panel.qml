pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets.Frame

// A white management panel: an optional title row (the title in bold, then `trailing` at the right)
// above the content, which is stretched to the panel's width. `padding`: the inner space.
FrameCard {
    id: panel
    property string title
    // Shown at the right of the title (tabs, a button).
    property alias trailing: trailingHolder.data
    default property alias body: bodyColumn.data
    property real padding: TilloraTheme.spacingL

    // The content takes the panel's width, so the panel's own is given by its owner (a layout).
    implicitWidth: 320
    implicitHeight: column.implicitHeight + 2 * padding

    Column {
        id: column
        x: panel.padding
        y: panel.padding
        width: panel.width - 2 * panel.padding
        spacing: TilloraTheme.spacingM

        RowLayout {
            width: parent.width
            visible: panel.title !== ""
            spacing: TilloraTheme.spacingS
            Text {
                objectName: "panelTitle"
                Layout.fillWidth: true
                text: panel.title
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.panelTitleSize
                font.weight: Font.Bold
                color: TilloraTheme.text
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            Item {
                id: trailingHolder
                implicitWidth: childrenRect.width
                implicitHeight: childrenRect.height
            }
        }
        Column {
            id: bodyColumn
            width: parent.width
            spacing: TilloraTheme.spacingS
            // The content takes the panel's width.
            onChildrenChanged: {
                for (let i = 0; i < children.length; ++i) {
                    const child = children[i]
                    child.width = Qt.binding(() => bodyColumn.width)
                }
            }
        }
    }
}
