pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A table of the kiosk's table selection: its name and its status line; amber while in use, white
// with a green line when free.
Rectangle {
    id: card
    // {id, name, statusText, busy, calling}
    property var table: ({})
    readonly property bool busy: table.busy === true

    radius: TilloraTheme.cardRadius
    color: busy ? Qt.tint(TilloraTheme.cardColor, Qt.rgba(TilloraTheme.stateAmber.r, TilloraTheme.stateAmber.g,
                                                           TilloraTheme.stateAmber.b, 0.16))
                : TilloraTheme.cardColor
    border.width: busy ? 2 : TilloraTheme.cardBorderWidth
    border.color: busy ? TilloraTheme.stateAmber : TilloraTheme.cardBorder

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * TilloraTheme.spacingXs
        spacing: 2

        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: card.table.name
            textStyle: card.height < 56 ? TilloraTheme.LabelLarge : TilloraTheme.TitleMedium
            font.weight: Font.DemiBold
            // Narrow floors (a portrait tablet) shrink the name before cutting it.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: card.table.statusText
            textStyle: TilloraTheme.LabelSmall
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            // Darker than the border, to read on the amber tint.
            color: card.busy ? Qt.darker(TilloraTheme.stateAmber, 1.7) : TilloraTheme.success
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
