pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Widgets.Dialogs
import Tillora.Screens.Settings
import Tillora.Screens.SettingsLoyaltyPromotions

// The program being written: what it applies to and how, when it runs, for whom, and the internal-use
// section. "Lưu" checks the values, asks the PIN and sends.
Panel {
    id: form
    objectName: "promotionForm"
    required property PromotionSettingsPanelState state
    readonly property var values: form.state.form
    readonly property int cellWidth: grid.columns > 1 ? (width - 2 * padding - TilloraTheme.spacingM) / 2 : width - 2 * padding

    title: form.state.editing ? L10n.t("Chỉnh sửa chương trình") : L10n.t("Tạo chương trình")
    trailing: AppButton {
        visible: form.state.editing
        objectName: "promotionNew"
        kind: AppButton.Plain
        iconName: "add"
        text: L10n.t("Tạo mới")
        onClicked: form.state.reset()
    }

    Column {
        width: parent.width
        spacing: 12

        PromotionSectionTitle { text: L10n.t("Thông tin") }
        Grid {
            id: grid
            columns: parent.width >= 520 ? 2 : 1
            columnSpacing: TilloraTheme.spacingM
            rowSpacing: 10
            PromotionTextField { state: form.state; key: "name"; width: form.cellWidth; label: L10n.t("Tên chương trình"); placeholderText: L10n.t("VD: Giảm 10% đơn từ 500k") }
            PromotionTextField { state: form.state; key: "code"; width: form.cellWidth; label: L10n.t("Mã voucher"); placeholderText: L10n.t("Tự động nếu bỏ trống") }
            PromotionChoiceField {
                objectName: "promotionScope"
                width: form.cellWidth
                label: L10n.t("Khuyến mại theo")
                rows: form.state.scopeChoices
                current: form.values.scope
                onChosen: (key) => form.state.setField("scope", key)
            }
            PromotionChoiceField {
                objectName: "promotionType"
                width: form.cellWidth
                label: L10n.t("Hình thức khuyến mại")
                rows: form.state.typeChoices
                current: form.values.type
                onChosen: (key) => form.state.setField("type", key)
            }
            PromotionTextField { state: form.state; key: "value"; width: form.cellWidth; label: form.state.valueLabel; inputMethodHints: Qt.ImhDigitsOnly }
            PromotionTextField { state: form.state; key: "minTotal"; width: form.cellWidth; label: L10n.t("Bill tối thiểu"); inputMethodHints: Qt.ImhDigitsOnly }
            Column {
                visible: form.values.scope === "sku"
                width: form.cellWidth
                spacing: 4
                AppText { text: L10n.t("SKU áp dụng"); textStyle: TilloraTheme.BodySmall; font.weight: Font.Bold }
                SearchPickField {
                    objectName: "promotionSku"
                    width: parent.width
                    state: form.state.skuPick
                }
            }
            PromotionChoiceField {
                objectName: "promotionLot"
                visible: form.values.scope === "sku"
                width: form.cellWidth
                label: L10n.t("Lot/Date áp dụng")
                rows: form.state.lotChoices
                current: form.values.lotNo
                onChosen: (key) => form.state.setField("lotNo", key)
            }
            PromotionIdSetPicker { visible: form.values.scope === "combo"; state: form.state; kind: "comboSkus"; width: form.cellWidth; label: L10n.t("SKU trong combo") }
            PromotionIdSetPicker { visible: form.values.scope === "combo"; state: form.state; kind: "comboGroups"; width: form.cellWidth; label: L10n.t("Nhóm hàng trong combo") }
            PromotionTextField { visible: form.values.scope === "combo"; state: form.state; key: "comboQty"; width: form.cellWidth; label: L10n.t("Số lượng cần mua (N)"); inputMethodHints: Qt.ImhDigitsOnly }
        }
        AppText {
            visible: form.values.scope === "combo"
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: TilloraTheme.BodySmall
            color: TilloraTheme.textMuted
            text: L10n.t("Khách mua đủ N món BẤT KỲ trong tập (SKU + nhóm hàng) → áp ưu đãi. Mua 2N món = 2 combo.")
        }

        PromotionSectionTitle { text: L10n.t("Hiệu lực & lịch chạy") }
        Grid {
            columns: grid.columns
            columnSpacing: TilloraTheme.spacingM
            rowSpacing: 10
            PromotionTextField { state: form.state; key: "startsAt"; width: form.cellWidth; label: L10n.t("Từ ngày"); placeholderText: "YYYY-MM-DD HH:mm" }
            PromotionTextField { state: form.state; key: "endsAt"; width: form.cellWidth; label: L10n.t("Đến ngày"); placeholderText: "YYYY-MM-DD HH:mm" }
            PromotionTextField { state: form.state; key: "timeStart"; width: form.cellWidth; label: L10n.t("Giờ bắt đầu"); placeholderText: "18:00" }
            PromotionTextField { state: form.state; key: "timeEnd"; width: form.cellWidth; label: L10n.t("Giờ kết thúc"); placeholderText: "22:00" }
            PromotionChoiceField {
                width: form.cellWidth
                label: L10n.t("Sinh nhật khách")
                rows: [{ key: "off", label: L10n.t("Không ràng buộc") }, { key: "day", label: L10n.t("Đúng ngày sinh nhật") },
                       { key: "month", label: L10n.t("Trong tháng sinh nhật") }]
                current: form.values.birthdayMode
                onChosen: (key) => form.state.setField("birthdayMode", key)
            }
            PromotionChoiceField {
                width: form.cellWidth
                label: L10n.t("Số lần/khách")
                rows: [{ key: "unlimited", label: L10n.t("Không giới hạn") }, { key: "once", label: L10n.t("Chỉ 1 lần") }]
                current: form.values.usageLimit
                onChosen: (key) => form.state.setField("usageLimit", key)
            }
            PromotionNumberSetPicker { state: form.state; kind: "months"; count: 12; width: form.cellWidth; label: L10n.t("Tháng áp dụng") }
            PromotionNumberSetPicker { state: form.state; kind: "monthDays"; count: 31; width: form.cellWidth; label: L10n.t("Ngày trong tháng") }
            PromotionNumberSetPicker { state: form.state; kind: "weekdays"; count: 7; width: form.cellWidth; label: L10n.t("Thứ trong tuần") }
        }

        PromotionSectionTitle { text: L10n.t("Phạm vi áp dụng") }
        Grid {
            columns: grid.columns
            columnSpacing: TilloraTheme.spacingM
            rowSpacing: 10
            PromotionIdSetPicker { state: form.state; kind: "branches"; width: form.cellWidth; label: L10n.t("Chi nhánh") }
            PromotionTextField { state: form.state; key: "customerGroups"; width: form.cellWidth; label: L10n.t("Nhóm khách hàng"); placeholderText: L10n.t("Để trống = tất cả") }
            PromotionIdSetPicker { state: form.state; kind: "staffIds"; width: form.cellWidth; label: L10n.t("Người tạo giao dịch") }
            Row {
                spacing: TilloraTheme.spacingS
                height: TilloraTheme.buttonMinHeight
                StaffSwitch {
                    objectName: "promotionActive"
                    anchors.verticalCenter: parent.verticalCenter
                    checked: form.values.active
                    onToggled: form.state.setField("active", checked)
                }
                AppText { anchors.verticalCenter: parent.verticalCenter; text: L10n.t("Đang kích hoạt") }
            }
        }
        PromotionTextField { state: form.state; key: "note"; width: parent.width; label: L10n.t("Ghi chú"); placeholderText: L10n.t("Ghi chú nội bộ / mô tả cách chạy CTKM") }

        Rectangle {
            objectName: "promotionAdvisory"
            visible: form.state.advisoryText !== ""
            width: parent.width
            height: advisory.implicitHeight + 20
            radius: 8
            color: TilloraTheme.warningContainer
            border.color: TilloraTheme.stateAmber
            AppIcon { id: advisoryIcon; x: 10; y: 10; name: "info"; color: TilloraTheme.amberText }
            AppText {
                id: advisory
                x: advisoryIcon.width + 18
                y: 10
                width: parent.width - x - 10
                wrapMode: Text.Wrap
                color: TilloraTheme.amberText
                text: form.state.advisoryText
            }
        }
        PromotionSectionTitle { text: L10n.t("Lưu ý pháp lý & tuân thủ") }
        Rectangle {
            visible: form.state.legalNoteText !== "" || form.state.legalNoteUrl !== ""
            width: parent.width
            height: legal.implicitHeight + 20
            radius: 8
            color: TilloraTheme.pageBackground
            Column {
                id: legal
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 4
                AppText { visible: form.state.legalNoteText !== ""; width: parent.width; wrapMode: Text.Wrap; text: form.state.legalNoteText }
                TextEdit {
                    visible: form.state.legalNoteUrl !== ""
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.underline: true
                    font.family: TilloraTheme.fontFamily
                    font.pixelSize: TilloraTheme.bodySmall
                    color: TilloraTheme.primary
                    text: form.state.legalNoteUrl
                }
            }
        }
        AppText {
            visible: form.state.legalNoteText === "" && form.state.legalNoteUrl === ""
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: TilloraTheme.BodySmall
            color: TilloraTheme.textMuted
            text: L10n.t("Chưa cấu hình tài liệu quy định. Người quản trị có thể thêm link hướng dẫn ở Cấu hình vận hành (promotions.legalNoteUrl).")
        }
        Row {
            width: parent.width
            spacing: TilloraTheme.spacingS
            StaffSwitch {
                objectName: "promotionInternal"
                anchors.verticalCenter: parent.verticalCenter
                checked: form.values.internalUse
                onToggled: form.state.setField("internalUse", checked)
            }
            Column {
                width: parent.width - 60
                AppText { width: parent.width; wrapMode: Text.Wrap; text: L10n.t("Chương trình dùng NỘI BỘ (không bán cho khách)") }
                AppText {
                    width: parent.width
                    wrapMode: Text.Wrap
                    textStyle: TilloraTheme.BodySmall
                    color: TilloraTheme.textMuted
                    text: L10n.t("QA / dùng bếp / dùng sản xuất — tách khỏi CTKM tiêu dùng trong báo cáo & đối soát.")
                }
            }
        }
        PromotionChoiceField {
            visible: form.values.internalUse
            width: form.cellWidth
            label: L10n.t("Loại sử dụng nội bộ")
            rows: [{ key: "QA_TESTING", label: "QA / kiểm thử" }, { key: "KITCHEN_USE", label: "Dùng bếp" },
                   { key: "PRODUCTION_USE", label: "Dùng sản xuất" }]
            current: form.values.programType
            onChosen: (key) => form.state.setField("programType", key)
        }
        PromotionTextField { state: form.state; key: "complianceNote"; width: parent.width; label: L10n.t("Ghi chú tuân thủ (compliance note)"); placeholderText: L10n.t("VD: CT đã khai báo Sở Công Thương / căn cứ nội bộ") }
        PromotionTextField { state: form.state; key: "approvalReference"; width: parent.width; label: L10n.t("Mã phê duyệt (approval reference)"); placeholderText: L10n.t("VD: QĐ-123 / số công văn") }

        Row {
            anchors.right: parent.right
            spacing: TilloraTheme.spacingS
            AppButton {
                objectName: "promotionCancel"
                kind: AppButton.Outlined
                text: L10n.t("Bỏ qua")
                onClicked: form.state.reset()
            }
            AppButton {
                objectName: "promotionSave"
                iconName: "check"
                busy: form.state.saving
                enabled: !form.state.busy
                text: form.state.editing ? L10n.t("Lưu chỉnh sửa") : L10n.t("Lưu CTKM")
                onClicked: form.state.save()
            }
        }
    }
}
