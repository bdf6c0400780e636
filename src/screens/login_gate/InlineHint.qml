pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A grey box with a message and an optional second line (failures show as the kit's InlineMessage).
Rectangle {
    id: box
    property string text
    property string secondLine

    implicitHeight: column.implicitHeight + 2 * TilloraTheme.spacingL
    radius: TilloraTheme.cardRadius
    color: TilloraTheme.fieldFill

    Column {
        id: column
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingL
        width: box.width - 2 * TilloraTheme.spacingL
        spacing: TilloraTheme.spacingXs
        AppText {
            objectName: "hintText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: box.text
            color: TilloraTheme.text
            wrapMode: Text.Wrap
        }
        AppText {
            width: parent.width
            visible: box.secondLine !== ""
            horizontalAlignment: Text.AlignHCenter
            text: box.secondLine
            textStyle: TilloraTheme.BodySmall
            muted: true
            wrapMode: Text.Wrap
        }
    }
}
