pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.Shift

// The shift dialog: the count by banknote beside the shift's report (stacked on narrow windows),
// with "Mở ca" when no shift is open, or the drawer buttons and "Kết ca" when one is.
DialogFrame {
    id: dialog
    objectName: "shiftDialog"
    required property ShiftDialogState state

    title: state.shiftOpen ? L10n.t("Ca đang mở") : L10n.t("Mở ca làm việc")
    preferredWidth: 1040
    dismissOnScrim: true
    onDismissed: state.leave()

    AppText {
        id: subtitle
        objectName: "shiftSubtitle"
        width: parent.width
        text: dialog.state.subtitle
        muted: true
        wrapMode: Text.Wrap
    }

    Item {
        id: panels
        readonly property bool wide: width >= 760
        // The panels take all the height the title, the subtitle and the buttons leave.
        readonly property real wideHeight: Math.max(280, dialog.bodyRoom - subtitle.height - TilloraTheme.spacingM)
        width: parent.width
        height: wide ? wideHeight : countPanel.implicitHeight + TilloraTheme.spacingL + 320

        Flickable {
            id: countScroll
            x: 0
            y: 0
            width: panels.wide ? 384 : panels.width
            height: panels.wide ? panels.height : countPanel.implicitHeight
            contentHeight: countPanel.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: panels.wide && contentHeight > height
            clip: true

            Column {
                id: countPanel
                width: countScroll.width
                spacing: TilloraTheme.spacingM

                AppText {
                    text: dialog.state.shiftOpen ? L10n.t("Kiểm đếm khi kết ca") : L10n.t("Kiểm đếm đầu ca")
                    textStyle: TilloraTheme.TitleMedium
                }
                AppText {
                    text: L10n.t("Ca làm việc")
                    textStyle: TilloraTheme.LabelLarge
                    muted: true
                }
                ShiftLabelBox {
                    objectName: "shiftLabelBox"
                    width: parent.width
                    rows: dialog.state.shiftLabels
                    currentIndex: dialog.state.selectedLabel
                    onChosen: (row) => dialog.state.chooseLabel(row)
                }
                Row {
                    width: parent.width
                    AppText {
                        width: parent.width / 2
                        text: L10n.t("Tổng kiểm đếm")
                        textStyle: TilloraTheme.LabelLarge
                        muted: true
                    }
                    AppText {
                        objectName: "countTotal"
                        width: parent.width / 2
                        horizontalAlignment: Text.AlignRight
                        text: dialog.state.totalText
                        textStyle: TilloraTheme.TitleMedium
                    }
                }
                AppText {
                    text: L10n.t("Mệnh giá tiền mặt")
                    textStyle: TilloraTheme.LabelLarge
                    muted: true
                }
                Flow {
                    width: parent.width
                    spacing: TilloraTheme.spacingS
                    Repeater {
                        model: dialog.state.counts
                        delegate: DenomField {
                            required property int index
                            required property string label
                            required property string countText
                            objectName: "denomField_" + index
                            width: Math.floor((countPanel.width - 2 * TilloraTheme.spacingS) / 3)
                            caption: label
                            value: countText
                            onEdited: (text) => dialog.state.editCount(index, text)
                            onTappedZero: dialog.state.tapCount(index)
                        }
                    }
                }
                Row {
                    visible: dialog.state.shiftOpen
                    width: parent.width
                    spacing: TilloraTheme.spacingS
                    AppButton {
                        objectName: "payoutButton"
                        width: (parent.width - parent.spacing) / 2
                        text: L10n.t("Chi từ két")
                        danger: true
                        onClicked: dialog.state.recordPayout()
                    }
                    AppButton {
                        objectName: "reimbursementButton"
                        width: (parent.width - parent.spacing) / 2
                        text: L10n.t("Hoàn chi")
                        success: true
                        onClicked: dialog.state.recordReimbursement()
                    }
                }
            }
        }

        ShiftReportPanel {
            objectName: "shiftReport"
            x: panels.wide ? countScroll.width + TilloraTheme.spacingL : 0
            y: panels.wide ? 0 : countScroll.height + TilloraTheme.spacingL
            width: panels.wide ? panels.width - x : panels.width
            height: panels.wide ? panels.height : 320
            dialogState: dialog.state
        }
    }

    actions: [
        AppButton {
            objectName: "closeDialogButton"
            kind: AppButton.Plain
            text: L10n.t("Đóng")
            enabled: !dialog.state.busy && !dialog.state.confirming
            onClicked: dialog.state.leave()
        },
        AppButton {
            objectName: "closeShiftButton"
            visible: dialog.state.shiftOpen
            width: Math.max(120, implicitWidth)
            height: Math.max(44, implicitHeight)
            text: L10n.t("Kết ca")
            danger: true
            busy: dialog.state.busy || dialog.state.confirming
            onClicked: dialog.state.closeShift()
        },
        AppButton {
            objectName: "openShiftButton"
            visible: !dialog.state.shiftOpen
            width: Math.max(120, implicitWidth)
            height: Math.max(44, implicitHeight)
            text: L10n.t("Mở ca")
            busy: dialog.state.busy
            onClicked: dialog.state.openShift()
        }
    ]
}
