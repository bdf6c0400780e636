pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets

// The content of a side sheet, filling the panel: a title row with a close button, a divider, the
// scrolling body, and only when there are `actions` a second divider and a footer that puts them at
// the right end. The close button emits `closeRequested` (the SideSheet around it then closes with no
// result).
Item {
    id: scaffold
    objectName: "sideSheetScaffold"
    property string title
    default property alias body: bodyColumn.data
    property alias actions: actionRow.data
    readonly property bool hasActions: actionRow.visibleChildren.length > 0
    // Space kept free at the right of the title row (the SideSheet sets it where the window buttons lie).
    property real trailingInset: 0
    signal closeRequested()

    anchors.fill: parent

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: TilloraTheme.spacingXl
            Layout.rightMargin: TilloraTheme.spacingS + scaffold.trailingInset
            Layout.topMargin: TilloraTheme.spacingM
            Layout.bottomMargin: TilloraTheme.spacingM
            spacing: TilloraTheme.spacingS
            Text {
                objectName: "sideSheetTitle"
                Layout.fillWidth: true
                text: scaffold.title
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.sheetTitleSize
                font.weight: Font.ExtraBold
                color: TilloraTheme.text
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            AppIconButton {
                objectName: "sideSheetClose"
                Layout.alignment: Qt.AlignTop
                iconName: "close"
                toolTip: L10n.t("Đóng")
                onClicked: scaffold.closeRequested()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: TilloraTheme.cardBorder
        }
        Flickable {
            id: flick
            objectName: "sideSheetBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: bodyColumn.implicitHeight + 2 * TilloraTheme.spacingXl
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            clip: true

            Column {
                id: bodyColumn
                x: TilloraTheme.spacingXl
                y: TilloraTheme.spacingXl
                width: flick.width - 2 * TilloraTheme.spacingXl
                spacing: TilloraTheme.spacingL
                // The body's parts take its width.
                onChildrenChanged: {
                    for (let i = 0; i < children.length; ++i) {
                        const child = children[i]
                        child.width = Qt.binding(() => bodyColumn.width)
                    }
                }
            }
        }
        Rectangle {
            objectName: "sideSheetFooterDivider"
            Layout.fillWidth: true
            implicitHeight: 1
            visible: scaffold.hasActions
            color: TilloraTheme.cardBorder
        }
        Item {
            objectName: "sideSheetFooter"
            Layout.fillWidth: true
            implicitHeight: actionRow.implicitHeight + 2 * TilloraTheme.spacingM
            visible: scaffold.hasActions
            Row {
                id: actionRow
                anchors.right: parent.right
                // Each action is followed by a gap of 8, the last one too, before the side margin.
                anchors.rightMargin: TilloraTheme.spacingL + 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
            }
        }
    }
    // Over the body, outside the layout: the column fills the scaffold, so the body's place is the same.
    ScrollHint { flickable: flick }
}
