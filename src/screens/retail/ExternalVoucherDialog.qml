pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Retail

// "Voucher ngoài": type a paper, company or partner voucher's code, or tap a running one. "Áp dụng"
// with an empty field, "Không dùng" and × take the voucher off; a tap outside or Escape keep it.
DialogFrame {
    id: dialog
    objectName: "externalVoucherDialog"
    required property ExternalVoucherDialogState state

    preferredWidth: 620
    dismissOnScrim: true
    onDismissed: state.cancel()

    Item {
        id: header
        width: parent.width
        height: Math.max(titleText.implicitHeight, closeButton.implicitHeight)
        AppText {
            id: titleText
            anchors.left: parent.left
            anchors.right: closeButton.left
            anchors.rightMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Voucher ngoài")
            textStyle: TilloraTheme.TitleLarge
            wrapMode: Text.Wrap
        }
        AppIconButton {
            id: closeButton
            objectName: "externalVoucherClose"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            onClicked: dialog.state.chooseNone()
        }
    }

    AppText {
        width: parent.width
        text: L10n.t("Nhập mã voucher giấy, voucher công ty, đối tác hoặc UrBox. CTKM sản phẩm chọn bằng icon hộp quà trên từng dòng hàng.")
        muted: true
        wrapMode: Text.Wrap
    }

    AppTextField {
        id: codeField
        objectName: "externalVoucherCode"
        width: parent.width
        label: L10n.t("Mã voucher")
        iconName: "ticket"
        text: dialog.state.code
        errorText: dialog.state.errorText
        inputMethodHints: Qt.ImhPreferUppercase
        onTextChanged: if (text !== dialog.state.code) dialog.state.code = text
        onAccepted: dialog.state.apply()
        Component.onCompleted: codeField.input.forceActiveFocus()
    }

    AppText {
        objectName: "externalVoucherHeading"
        visible: dialog.state.content === "list"
        text: L10n.t("Gợi ý voucher đang hoạt động")
        textStyle: TilloraTheme.LabelLarge
        font.weight: Font.Bold
    }

    Repeater {
        model: dialog.state.content === "empty" ? [] : dialog.state.tiles
        delegate: ExternalVoucherTile {
            required property int index
            required property var modelData
            objectName: "externalVoucherTile_" + index
            width: parent ? parent.width : 0
            name: modelData.name
            minText: modelData.minText
            amountText: modelData.amountText
            selected: modelData.selected
            onTapped: dialog.state.tapTile(index)
        }
    }

    AppText {
        objectName: "externalVoucherNone"
        visible: dialog.state.content === "empty"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        topPadding: TilloraTheme.spacingM
        bottomPadding: TilloraTheme.spacingM
        text: L10n.t("Không có voucher ngoài đang hoạt động")
        muted: true
        wrapMode: Text.Wrap
    }

    actions: [
        AppButton {
            objectName: "externalVoucherNoneButton"
            kind: AppButton.Outlined
            text: L10n.t("Không dùng")
            onClicked: dialog.state.chooseNone()
        },
        AppButton {
            objectName: "externalVoucherApply"
            iconName: "check"
            text: L10n.t("Áp dụng")
            onClicked: dialog.state.apply()
        }
    ]
}
