pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One payout (red) or reimbursement (green) of the shift's drawer: the amount, what it was for, and
// when and by whom.
AppCard {
    id: tile
    property bool isExpense
    property string heading
    property string details
    property string footnote

    padding: TilloraTheme.spacingM
    height: column.implicitHeight + 2 * padding

    Column {
        id: column
        width: parent.width
        spacing: TilloraTheme.spacingXs
        AppText {
            width: parent.width
            text: tile.heading
            textStyle: TilloraTheme.TitleSmall
            color: tile.isExpense ? TilloraTheme.error : TilloraTheme.success
        }
        AppText {
            width: parent.width
            visible: tile.details !== ""
            text: tile.details
            wrapMode: Text.Wrap
        }
        AppText {
            width: parent.width
            text: tile.footnote
            textStyle: TilloraTheme.BodySmall
            muted: true
        }
    }
}
