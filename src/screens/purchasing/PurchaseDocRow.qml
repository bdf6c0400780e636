pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse
import Tillora.Screens.Purchasing

// One document of the list: its cells lined up with the table header, tinted while unfolded, and
// then its detail directly under it. A tap folds it or unfolds it (folding any other).
Column {
    id: row
    required property string docId
    required property string code
    required property string timeText
    required property string supplierText
    required property string totalText
    required property string vatText
    required property bool vatShown
    required property string statusLabel
    required property color statusColor
    required property PurchaseDocListState listState
    readonly property bool expanded: listState.expandedId === docId
    property var cellWidths: []
    property real horizontalPadding: TilloraTheme.spacingM

    objectName: "docRow_" + docId

    Rectangle {
        width: row.width
        height: 52
        color: row.expanded ? Qt.rgba(TilloraTheme.primary.r, TilloraTheme.primary.g, TilloraTheme.primary.b, 0.10)
                            : TilloraTheme.surface
        MouseArea {
            objectName: "docRowTap_" + row.docId
            anchors.fill: parent
            onClicked: row.listState.toggleRow(row.docId)
        }
        Row {
            anchors.fill: parent
            anchors.leftMargin: row.horizontalPadding
            anchors.rightMargin: row.horizontalPadding
            spacing: TilloraTheme.spacingS
            AppText {
                width: row.cellWidths[0] || 0
                anchors.verticalCenter: parent.verticalCenter
                text: row.code
                font.family: TilloraTheme.monoFontFamily
                font.weight: Font.Bold
                color: TilloraTheme.primary
                elide: Text.ElideRight
            }
            Item { width: row.cellWidths[1] || 0; height: 1 }
            AppText {
                width: row.cellWidths[2] || 0
                anchors.verticalCenter: parent.verticalCenter
                text: row.timeText
                textStyle: TilloraTheme.BodySmall
                muted: true
                elide: Text.ElideRight
            }
            AppText {
                width: row.cellWidths[3] || 0
                anchors.verticalCenter: parent.verticalCenter
                text: row.supplierText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            AppText {
                width: row.cellWidths[4] || 0
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: row.totalText
                font.weight: Font.Bold
                elide: Text.ElideLeft
            }
            AppText {
                width: row.cellWidths[5] || 0
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: row.vatText
                color: row.vatShown ? TilloraTheme.text : TilloraTheme.textFaint
                elide: Text.ElideLeft
            }
            Item { width: row.cellWidths[6] || 0; height: 1 }
            Item {
                width: row.cellWidths[7] || 0
                height: parent.height
                KvStatusChip {
                    anchors.verticalCenter: parent.verticalCenter
                    label: row.statusLabel
                    chipColor: row.statusColor
                }
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: row.expanded ? "collapse" : "expand"
                size: 18
                color: TilloraTheme.textMuted
            }
        }
    }
    // Made only while unfolded: a repeater of one (Qt 6.4's Loader cannot make a bound component).
    Repeater {
        model: row.expanded ? 1 : 0
        PurchaseDocDetail {
            width: row.width
            listState: row.listState
        }
    }
    Rectangle { width: row.width; height: 1; color: TilloraTheme.cardBorder }
}
