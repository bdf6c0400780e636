pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Widgets.Customer
import Tillora.Screens.Settings
import Tillora.Screens.SettingsBranches

// The branch sheet: name, code, the address in its parts, open or not, and the three sales modules;
// a refusal or failure in red at its foot; "Hủy" and "Tạo"/"Lưu" below.
SideSheet {
    id: sheet
    objectName: "branchFormSheet"
    required property BranchFormDialogState state

    onDismissed: sheet.state.cancel()

    SideSheetScaffold {
        title: sheet.state.title
        actions: [
            AppButton {
                objectName: "branchFormCancel"
                kind: AppButton.Plain
                text: L10n.t("Hủy")
                onClicked: sheet.dismiss()
            },
            AppButton {
                objectName: "branchFormSave"
                text: sheet.state.primaryText
                busy: sheet.state.saving
                enabled: !sheet.state.saving
                onClicked: sheet.state.confirm()
            }
        ]

        HolderField {
            objectName: "branchName"
            holder: sheet.state.name
            label: L10n.t("Tên chi nhánh")
        }
        HolderField {
            objectName: "branchCode"
            holder: sheet.state.code
            label: L10n.t("Mã chi nhánh")
        }
        AddressFields {
            objectName: "branchAddress"
            fields: sheet.state.addressFields
        }
        Column {
            spacing: 2
            StaffSwitch {
                objectName: "branchActive"
                width: parent.width
                text: L10n.t("Đang hoạt động")
                checked: sheet.state.active
                onToggled: sheet.state.setActive(checked)
            }
            AppText {
                objectName: "branchActiveNote"
                width: parent.width
                visible: sheet.state.activeUnknown
                muted: true
                wrapMode: Text.Wrap
                text: L10n.t("Trạng thái hoạt động đang lưu không rõ; nếu không đổi, hệ thống giữ nguyên.")
            }
        }
        Rectangle {
            height: 1
            color: TilloraTheme.cardBorder
        }
        Column {
            spacing: 4
            Text {
                width: parent.width
                text: L10n.t("Module bán hàng tại chi nhánh")
                wrapMode: Text.Wrap
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.bodyLarge
                font.weight: Font.Bold
                color: TilloraTheme.text
                textFormat: Text.PlainText
            }
            AppText {
                width: parent.width
                muted: true
                wrapMode: Text.Wrap
                textStyle: TilloraTheme.BodySmall
                text: L10n.t("Chỉ bật những luồng chi nhánh thực sự sử dụng. Thay đổi áp dụng cho mọi thiết bị của chi nhánh.")
            }
        }
        BranchModuleSwitch {
            objectName: "branchModuleFnb"
            iconName: "chair"
            title: L10n.t("F&B POS")
            subtitle: L10n.t("Sơ đồ bàn, gọi món và thanh toán F&B")
            checked: sheet.state.fnb
            onToggled: (on) => sheet.state.setFnb(on)
        }
        BranchModuleSwitch {
            objectName: "branchModuleRetail"
            iconName: "cart"
            title: L10n.t("Retail POS")
            subtitle: L10n.t("Bán hàng mã vạch và thêm hàng retail vào bill F&B")
            checked: sheet.state.retail
            onToggled: (on) => sheet.state.setRetail(on)
        }
        BranchModuleSwitch {
            objectName: "branchModuleKds"
            iconName: "kitchen"
            title: L10n.t("Màn hình bếp KDS")
            subtitle: L10n.t("Theo dõi trạng thái chế biến; vẫn có thể in phiếu bếp khi tắt")
            checked: sheet.state.kds
            enabled: sheet.state.kdsEnabled
            onToggled: (on) => sheet.state.setKds(on)
        }
        InlineMessage {
            objectName: "branchFormError"
            height: implicitHeight
            visible: sheet.state.errorText !== ""
            text: sheet.state.errorText
            error: true
        }
    }
}
