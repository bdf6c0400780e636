pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Shift

// "Báo cáo ca": the open shift's figures, its payment methods, the business day so far and the
// drawer's entries; a note while no shift is open.
Item {
    id: panel
    required property ShiftDialogState dialogState

    AppText {
        id: heading
        text: L10n.t("Báo cáo ca")
        textStyle: TilloraTheme.TitleMedium
    }

    AppText {
        objectName: "noShiftText"
        anchors.top: heading.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: !panel.dialogState.shiftOpen
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        muted: true
        text: L10n.t("Chưa có ca đang mở. Sau khi mở ca, doanh thu thanh toán sẽ được gom vào báo cáo tại đây.")
    }

    Flickable {
        id: scroll
        anchors.top: heading.bottom
        anchors.topMargin: TilloraTheme.spacingM
        anchors.bottom: parent.bottom
        width: parent.width
        visible: panel.dialogState.shiftOpen
        contentHeight: report.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true

        Column {
            id: report
            width: scroll.width - TilloraTheme.spacingM // clear of the scroll bar
            spacing: TilloraTheme.spacingS

            Repeater {
                model: panel.dialogState.reportRows
                delegate: ReportRow {
                    required property int index
                    required property var modelData
                    objectName: "reportRow_" + index
                    width: report.width
                    label: modelData.label
                    value: modelData.value
                    tone: modelData.tone
                }
            }
            Rectangle {
                visible: panel.dialogState.methodRows.length > 0
                width: parent.width
                height: 1
                color: TilloraTheme.cardBorder
            }
            Repeater {
                model: panel.dialogState.methodRows
                delegate: ReportRow {
                    required property int index
                    required property var modelData
                    objectName: "methodRow_" + index
                    width: report.width
                    label: modelData.label
                    value: modelData.value
                    tone: "secondary"
                }
            }
            AppCard {
                width: parent.width
                height: dayColumn.implicitHeight + 2 * padding
                padding: TilloraTheme.spacingM
                Column {
                    id: dayColumn
                    width: parent.width
                    spacing: TilloraTheme.spacingS
                    Repeater {
                        model: panel.dialogState.dayRows
                        delegate: ReportRow {
                            required property int index
                            required property var modelData
                            objectName: "dayRow_" + index
                            width: dayColumn.width
                            label: modelData.label
                            value: modelData.value
                            tone: modelData.tone
                        }
                    }
                }
            }
            AppText {
                topPadding: TilloraTheme.spacingS
                text: L10n.t("GIAO DỊCH KÉT CA NÀY")
                textStyle: TilloraTheme.LabelLarge
                muted: true
            }
            AppText {
                objectName: "noEntriesText"
                visible: panel.dialogState.entries.count === 0
                text: L10n.t("Chưa có giao dịch két trong ca này")
                muted: true
            }
            Repeater {
                model: panel.dialogState.entries
                delegate: DrawerEntryTile {
                    required property int index
                    required property bool expense
                    required property string title
                    required property string detail
                    required property string meta
                    objectName: "entryTile_" + index
                    width: report.width
                    isExpense: expense
                    heading: title
                    details: detail
                    footnote: meta
                }
            }
        }
    }
    // The drawer's entries come last: show that there is more below.
    ScrollHint { flickable: scroll; visible: scroll.visible && scrolls }
}
