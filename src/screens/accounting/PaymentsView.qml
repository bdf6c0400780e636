pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings
import Tillora.Screens.Accounting

// "Thanh toán & Ca": the receiving bank account with the prefix as the bank uses it, the payment
// methods' switches and the shift rules; their one save button stays in sight below (OperationsPanel).
Column {
    id: view
    objectName: "paymentsView"
    required property OperationsPanelState state
    readonly property var fields: view.state.paymentFields
    spacing: TilloraTheme.spacingL

    AppText {
        objectName: "paymentsNotice"
        width: parent.width
        visible: text !== ""
        text: view.state.paymentsNotice
        color: TilloraTheme.error
        wrapMode: Text.WordWrap
    }
    Panel {
        width: parent.width
        title: L10n.t("Tài khoản ngân hàng nhận chuyển khoản")
        AppTextField {
            objectName: "bankName"
            label: L10n.t("Tên ngân hàng")
            text: view.fields.bankName
            onTextChanged: view.state.setPaymentField("bankName", text)
        }
        AppTextField {
            objectName: "bankCode"
            label: L10n.t("Mã ngân hàng (napas) — dùng để tạo mã QR")
            placeholderText: L10n.t("VD: BIDV, VCB, MB, ACB... — PHẢI đúng ngân hàng thật, nếu không QR sẽ tạo sai ngân hàng và bị từ chối khi quét")
            text: view.fields.bankCode
            onTextChanged: view.state.setPaymentField("bankCode", text)
        }
        AppTextField {
            objectName: "bankAccount"
            label: L10n.t("Số tài khoản")
            placeholderText: L10n.t("Một số ngân hàng (BIDV...) yêu cầu Tài khoản ảo (VA) để tạo QR — không phải số tài khoản thường")
            text: view.fields.bankAccount
            onTextChanged: view.state.setPaymentField("bankAccount", text)
        }
        AppTextField {
            objectName: "accountName"
            label: L10n.t("Tên chủ tài khoản")
            text: view.fields.accountName
            onTextChanged: view.state.setPaymentField("accountName", text)
        }
        AppTextField {
            objectName: "transferPrefix"
            label: L10n.t("Tiền tố nội dung CK (memo)")
            placeholderText: "VD: TLRBILL"
            text: view.fields.transferPrefix
            onTextChanged: view.state.setPaymentField("transferPrefix", text)
        }
        AppText {
            objectName: "prefixPreview"
            text: view.state.prefixPreview
            muted: true
            textStyle: TilloraTheme.BodySmall
        }
        AppText {
            objectName: "bankCodeError"
            width: parent.width
            visible: text !== ""
            text: view.state.bankCodeError
            color: TilloraTheme.error
            wrapMode: Text.WordWrap
        }
        // The QR the receipts and the customer display will carry, from the bank and account above.
        Row {
            visible: view.state.transferQrImage !== ""
            spacing: TilloraTheme.spacingM
            Image {
                objectName: "transferQrImage"
                width: 160
                height: 160
                fillMode: Image.PreserveAspectFit
                smooth: false
                source: view.state.transferQrImage
            }
            AppText {
                objectName: "transferQrBank"
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("QR chuyển khoản in ra: %1").arg(view.state.transferQrBank)
                muted: true
                textStyle: TilloraTheme.BodySmall
            }
        }
    }

    Panel {
        width: parent.width
        title: L10n.t("Phương thức thanh toán")
        Repeater {
            model: view.state.methods
            delegate: Item {
                id: method
                required property var modelData
                required property int index
                objectName: "method_" + index
                implicitHeight: Math.max(methodText.implicitHeight, methodSwitch.implicitHeight) + TilloraTheme.spacingXs
                Column {
                    id: methodText
                    width: parent.width - methodSwitch.width - TilloraTheme.spacingM
                    anchors.verticalCenter: parent.verticalCenter
                    AppText { width: parent.width; text: method.modelData.label; font.weight: Font.Bold; elide: Text.ElideRight }
                    AppText { width: parent.width; text: method.modelData.kindLabel; muted: true; textStyle: TilloraTheme.BodySmall }
                }
                StaffSwitch {
                    id: methodSwitch
                    objectName: "methodSwitch_" + method.index
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    checked: method.modelData.enabled
                    onToggled: view.state.setMethodEnabled(method.index, checked)
                }
            }
        }
    }

    Panel {
        width: parent.width
        title: L10n.t("Ca làm việc & Két tiền")
        StaffSwitch {
            objectName: "requireOpenShift"
            text: L10n.t("Bắt buộc mở ca trước khi bán")
            checked: view.state.requireOpenShift
            onToggled: view.state.setRequireOpenShift(checked)
        }
        AppTextField {
            objectName: "drawerCash"
            label: L10n.t("Tiền két gốc mặc định (đ)")
            inputMethodHints: Qt.ImhDigitsOnly
            text: view.fields.drawerCash
            onTextChanged: view.state.setPaymentField("drawerCash", text)
        }
        AppText {
            objectName: "drawerCurrent"
            visible: text !== ""
            text: view.state.drawerCurrentText
            muted: true
            textStyle: TilloraTheme.BodySmall
        }
    }
}
