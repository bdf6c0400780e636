pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A printer field: a small bold caption above its control and an optional grey help line below.
Column {
    id: field
    property string caption
    property string help
    default property alias control: holder.data
    spacing: TilloraTheme.spacingXs

    AppText {
        width: field.width
        text: field.caption
        textStyle: TilloraTheme.LabelMedium
        font.weight: Font.Bold
        elide: Text.ElideRight
    }
    Item {
        id: holder
        width: field.width
        height: childrenRect.height
    }
    AppText {
        visible: field.help !== ""
        width: field.width
        text: field.help
        muted: true
        textStyle: TilloraTheme.BodySmall
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
