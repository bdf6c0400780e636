pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// A label over a dense control, 330 wide, for the account sheet's flowing fields.
Column {
    id: field
    property string label
    default property alias control: holder.data

    width: 330
    spacing: 4
    Text {
        text: field.label
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.bodySmall
        font.weight: Font.Bold
        color: TilloraTheme.text
        textFormat: Text.PlainText
    }
    Item {
        id: holder
        width: field.width
        height: childrenRect.height
    }
}
