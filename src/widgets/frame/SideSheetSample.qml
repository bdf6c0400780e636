pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Widgets
import Tillora.Widgets.Frame

// The gallery's side sheet: a staff form. Sample texts are not user texts and are not translated.
SideSheet {
    id: sheet
    objectName: "sideSheetSample"
    required property SideSheetSampleState state

    sheetWidth: state.sheetWidth
    onDismissed: sheet.state.cancel()

    SideSheetScaffold {
        title: "Sửa tài khoản nhân viên"
        actions: [
            AppButton {
                objectName: "sheetCancel"
                visible: sheet.state.withActions
                kind: AppButton.Plain
                text: "Hủy"
                onClicked: sheet.dismiss()
            },
            AppButton {
                objectName: "sheetSave"
                visible: sheet.state.withActions
                text: "Lưu"
                onClicked: sheet.state.confirm()
            }
        ]

        AppTextField { label: "Họ và tên"; text: "Nguyễn Thị Lan" }
        AppTextField { label: "Tên đăng nhập"; text: "thungan.lan" }
        AppTextField { label: "Số điện thoại"; text: "0903 123 456" }
        AppText {
            text: "Nhân viên chỉ thấy các phân hệ mà vai trò của họ được phép dùng."
            muted: true
            wrapMode: Text.Wrap
        }
    }
}
