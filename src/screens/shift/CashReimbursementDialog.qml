pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.Shift

// "Hoàn chi": cash returned to the drawer, counted by banknote, optionally against chosen payouts;
// four cards show the drawer before, what is due, what was counted and the drawer after.
DialogFrame {
    id: dialog
    objectName: "cashReimbursementDialog"
    required property CashReimbursementDialogState state

    title: state.loading ? "" : L10n.t("Hoàn chi")
    preferredWidth: 900
    dismissOnScrim: state.dismissible
    onDismissed: if (state.dismissible) state.cancel()

    Item {
        width: parent.width
        height: 120
        visible: dialog.state.loading
        AppSpinner {
            objectName: "reimbursementLoading"
            anchors.centerIn: parent
        }
    }

    Row {
        id: cards
        visible: !dialog.state.loading
        width: parent.width
        spacing: TilloraTheme.spacingS
        readonly property real cardWidth: (width - 3 * spacing) / 4
        Repeater {
            model: [
                { caption: L10n.t("Két trước hoàn chi").toLocaleUpperCase(), value: dialog.state.beforeText, tone: "" },
                { caption: L10n.t("Số phải hoàn (đã chọn)").toLocaleUpperCase(), value: dialog.state.dueText, tone: "due" },
                { caption: L10n.t("Thực nhận đã kiểm đếm").toLocaleUpperCase(), value: dialog.state.countedText, tone: "counted" },
                { caption: L10n.t("KÉT SAU HOÀN CHI"), value: dialog.state.afterText, tone: "after" }
            ]
            delegate: AppCard {
                id: card
                required property int index
                required property var modelData
                objectName: "figureCard_" + index
                width: cards.cardWidth
                height: figure.implicitHeight + 2 * padding
                padding: TilloraTheme.spacingM
                Column {
                    id: figure
                    width: parent.width
                    spacing: TilloraTheme.spacingXs
                    AppText {
                        width: parent.width
                        text: card.modelData.caption
                        textStyle: TilloraTheme.LabelSmall
                        muted: true
                        wrapMode: Text.Wrap
                    }
                    AppText {
                        objectName: "figureValue"
                        width: parent.width
                        text: card.modelData.value
                        textStyle: TilloraTheme.TitleLarge
                        color: card.modelData.tone === "due" ? TilloraTheme.error
                               : card.modelData.tone === "counted" ? TilloraTheme.info
                               : card.modelData.tone === "after" ? TilloraTheme.success : TilloraTheme.text
                    }
                }
            }
        }
    }

    Item {
        id: body
        visible: !dialog.state.loading
        readonly property bool wide: width >= 640
        width: parent.width
        height: wide ? Math.max(left.implicitHeight, countColumn.implicitHeight)
                     : left.implicitHeight + TilloraTheme.spacingL + countColumn.implicitHeight

        Column {
            id: left
            width: body.wide ? body.width - 300 - TilloraTheme.spacingL : body.width
            spacing: TilloraTheme.spacingM

            AppText {
                text: L10n.t("Chọn các khoản chi được hoàn")
                textStyle: TilloraTheme.LabelLarge
                muted: true
            }
            Rectangle {
                width: parent.width
                height: Math.min(240, Math.max(48, payoutList.contentHeight) + 2 * TilloraTheme.spacingS)
                radius: TilloraTheme.cardRadius
                color: "transparent"
                border.width: TilloraTheme.cardBorderWidth
                border.color: TilloraTheme.cardBorder

                AppText {
                    objectName: "noPayoutsText"
                    anchors.centerIn: parent
                    visible: dialog.state.payouts.count === 0
                    text: L10n.t("Không có khoản chi nào đang chờ hoàn")
                    muted: true
                }
                ListView {
                    id: payoutList
                    anchors.fill: parent
                    anchors.margins: TilloraTheme.spacingS
                    implicitHeight: dialog.state.payouts.count === 0 ? 48 : contentHeight
                    clip: true
                    spacing: TilloraTheme.spacingXs
                    boundsBehavior: Flickable.StopAtBounds
                    model: dialog.state.payouts
                    delegate: AppCard {
                        id: payoutRow
                        required property int index
                        required property string title
                        required property string when
                        required property string outstanding
                        required property bool chosen
                        objectName: "payoutRow_" + index
                        width: payoutList.width
                        height: payoutText.implicitHeight + 2 * padding
                        padding: TilloraTheme.spacingS
                        interactive: true
                        selected: chosen
                        onClicked: dialog.state.togglePayout(index)
                        Row {
                            width: parent.width
                            spacing: TilloraTheme.spacingS
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 20
                                height: 20
                                radius: 4
                                color: payoutRow.chosen ? TilloraTheme.primary : "transparent"
                                border.width: 2
                                border.color: payoutRow.chosen ? TilloraTheme.primary : TilloraTheme.outlinedButtonBorder
                                AppIcon {
                                    anchors.centerIn: parent
                                    visible: payoutRow.chosen
                                    name: "check"
                                    size: 16
                                    color: TilloraTheme.onPrimary
                                }
                            }
                            Column {
                                id: payoutText
                                width: parent.width - 20 - amountText.width - 2 * parent.spacing
                                AppText {
                                    width: parent.width
                                    text: payoutRow.title
                                    textStyle: TilloraTheme.TitleSmall
                                    elide: Text.ElideRight
                                }
                                AppText {
                                    text: payoutRow.when
                                    textStyle: TilloraTheme.BodySmall
                                    muted: true
                                }
                            }
                            AppText {
                                id: amountText
                                anchors.verticalCenter: parent.verticalCenter
                                text: payoutRow.outstanding
                                textStyle: TilloraTheme.TitleSmall
                                color: TilloraTheme.error
                            }
                        }
                    }
                }
            }

            Row {
                width: parent.width
                spacing: TilloraTheme.spacingM
                Column {
                    spacing: TilloraTheme.spacingXs
                    AppText {
                        text: L10n.t("Ngày giờ hoàn")
                        textStyle: TilloraTheme.LabelLarge
                        muted: true
                    }
                    AppButton {
                        objectName: "reimbursementTime"
                        kind: AppButton.Outlined
                        iconName: "calendar"
                        text: dialog.state.occurredText
                        onClicked: dialog.state.pickOccurredAt()
                    }
                }
                AppTextField {
                    id: counterpartyField
                    objectName: "reimbursementCounterparty"
                    width: parent.width - x
                    label: L10n.t("Người hoàn tiền")
                    placeholderText: L10n.t("Kế toán / người giao")
                    text: dialog.state.counterparty
                    input.onTextEdited: dialog.state.counterparty = counterpartyField.text
                }
            }
            NoteArea {
                objectName: "reimbursementNote"
                width: parent.width
                label: L10n.t("Ghi chú")
                placeholderText: L10n.t("(không bắt buộc)")
                text: dialog.state.note
                onEdited: (text) => dialog.state.note = text
            }
        }

        Column {
            id: countColumn
            x: body.wide ? body.width - 300 : 0
            y: body.wide ? 0 : left.implicitHeight + TilloraTheme.spacingL
            width: body.wide ? 300 : body.width
            spacing: TilloraTheme.spacingM
            AppText {
                text: L10n.t("Kiểm đếm tiền thực nhận")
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
                        objectName: "reimburseDenom_" + index
                        width: Math.floor((countColumn.width - 2 * TilloraTheme.spacingS) / 3)
                        caption: label
                        value: countText
                        onEdited: (text) => dialog.state.editCount(index, text)
                        onTappedZero: dialog.state.tapCount(index)
                    }
                }
            }
        }
    }

    actions: [
        AppButton {
            objectName: "reimbursementCancel"
            visible: !dialog.state.loading
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            enabled: !dialog.state.saving
            onClicked: dialog.state.decline()
        },
        AppButton {
            objectName: "reimbursementConfirm"
            visible: !dialog.state.loading
            text: L10n.t("Xác nhận hoàn chi")
            busy: dialog.state.saving
            onClicked: dialog.state.confirm()
        }
    ]
}
