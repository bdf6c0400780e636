pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.Checkout

// A discount on the bill, typed as an amount or as a percentage of the bill's total.
DialogFrame {
    id: dialog
    objectName: "manualDiscountDialog"
    required property ManualDiscountDialogState state

    title: L10n.t("Giảm giá")
    preferredWidth: 420
    dismissOnScrim: true
    onDismissed: state.cancel()

    Row {
        objectName: "discountModes"
        spacing: 0
        AppButton {
            objectName: "discountAmountMode"
            kind: dialog.state.percentMode ? AppButton.Outlined : AppButton.Filled
            text: L10n.t("Số tiền")
            onClicked: dialog.state.percentMode = false
        }
        AppButton {
            objectName: "discountPercentMode"
            kind: dialog.state.percentMode ? AppButton.Filled : AppButton.Outlined
            text: "%"
            onClicked: dialog.state.percentMode = true
        }
    }

    AppTextField {
        id: field
        objectName: "discountField"
        width: parent.width
        text: dialog.state.text
        placeholderText: dialog.state.hint
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        input.rightPadding: TilloraTheme.fieldPaddingH + suffix.width + TilloraTheme.spacingS
        onTextChanged: if (text !== dialog.state.text) dialog.state.text = text
        onAccepted: dialog.state.confirm()
        Component.onCompleted: forceInputFocus()

        AppText {
            id: suffix
            parent: field.input
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.fieldPaddingH
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.state.suffix
            textStyle: TilloraTheme.BodyLarge
            muted: true
        }
    }

    Item {
        width: parent.width
        height: discountValue.implicitHeight
        AppText {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Giảm")
            textStyle: TilloraTheme.BodyLarge
        }
        AppText {
            id: discountValue
            objectName: "discountValue"
            anchors.right: parent.right
            text: dialog.state.discountText
            textStyle: TilloraTheme.TitleMedium
            color: TilloraTheme.primary
            font.weight: Font.Bold
        }
    }

    actions: [
        AppButton {
            objectName: "discountRemoveButton"
            visible: dialog.state.removable
            kind: AppButton.Plain
            danger: true
            text: L10n.t("Bỏ giảm")
            onClicked: dialog.state.removeDiscount()
        },
        AppButton {
            objectName: "discountCancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "discountApplyButton"
            text: L10n.t("Áp dụng")
            onClicked: dialog.state.confirm()
        }
    ]
}
