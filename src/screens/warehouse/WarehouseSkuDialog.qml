pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// "Tạo hàng hóa" / "Cập nhật sản phẩm": the item's fields, the text for customers, the batch, expiry
// and VAT switches, the alternative units, the picture, and delete / cancel / save. A tap outside
// does not close it.
DialogFrame {
    id: dialog
    objectName: "skuDialog"
    required property WarehouseSkuDialogState state
    readonly property var values: state.fields

    title: state.isEdit ? L10n.t("Cập nhật sản phẩm") : L10n.t("Tạo hàng hóa")
    preferredWidth: 920
    onDismissed: if (!dialog.state.busy) dialog.state.cancel()

    Row {
        spacing: TilloraTheme.spacingS
        AppButton {
            objectName: "skuPickImage"
            kind: AppButton.Outlined
            iconName: "image"
            enabled: !dialog.state.busy
            text: L10n.t("Chỉnh sửa hình ảnh")
            onClicked: dialog.state.pickImage()
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            visible: dialog.state.hasImage
            text: L10n.t("Đã có ảnh")
            muted: true
        }
    }

    AppText {
        text: L10n.t("Thông tin hàng hóa")
        textStyle: TilloraTheme.TitleMedium
        font.weight: Font.Bold
    }
    Flow {
        id: mainFields
        width: parent.width
        spacing: TilloraTheme.spacingM
        Repeater {
            model: [
                {key: "name", label: L10n.t("Tên sản phẩm"), wide: true},
                {key: "code", label: L10n.t("Mã sản phẩm")},
                {key: "barcode", label: L10n.t("Mã vạch")},
                {key: "brand", label: L10n.t("Thương hiệu"), choices: dialog.state.brands},
                {key: "category", label: L10n.t("Nhóm hàng"), choices: dialog.state.categories},
                {key: "unit", label: L10n.t("Đơn vị gốc")},
                {key: "cost", label: L10n.t("Giá mua tham chiếu"), number: true},
                {key: "price", number: true,
                 label: dialog.state.priceIncludesVat ? L10n.t("Giá bán sau VAT") : L10n.t("Giá bán trước VAT")},
                {key: "vat", label: L10n.t("VAT (%)"), number: true},
                {key: "min_stock", label: L10n.t("Định mức tồn thấp nhất"), number: true}
            ]
            delegate: Item {
                id: cell
                required property var modelData
                readonly property var choices: modelData.choices ?? []
                width: modelData.wide ? Math.min(422, mainFields.width) : 205
                height: field.implicitHeight
                AppTextField {
                    id: field
                    objectName: "skuField_" + cell.modelData.key
                    width: parent.width
                    label: cell.modelData.label
                    text: dialog.values[cell.modelData.key] ?? ""
                    inputMethodHints: cell.modelData.number ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
                    input.onTextEdited: dialog.state.setField(cell.modelData.key, field.text)
                }
                // A pick field: any text, or one of the warehouse's own from the list.
                AppIconButton {
                    objectName: "skuPick_" + cell.modelData.key
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    visible: cell.choices.length > 0
                    iconName: "dropDown"
                    toolTip: L10n.t("Chọn có sẵn / tạo mới")
                    onClicked: pickList.open()
                    WarehouseChoicePopup {
                        id: pickList
                        y: parent.height
                        choices: cell.choices
                        onChosen: key => {
                            field.text = key
                            dialog.state.setField(cell.modelData.key, key)
                        }
                    }
                }
            }
        }
    }
    AppText {
        width: parent.width
        text: L10n.t("Tồn đầu kỳ và điều chỉnh tồn được lập tại Nhập hàng/Kiểm kho để có mã chứng từ, người thực hiện và lịch sử lô.")
        textStyle: TilloraTheme.BodySmall
        muted: true
        wrapMode: Text.Wrap
    }

    AppText {
        text: L10n.t("Nội dung cho khách")
        textStyle: TilloraTheme.TitleMedium
        font.weight: Font.Bold
    }
    AppTextField {
        id: description
        objectName: "skuField_description"
        width: parent.width
        label: L10n.t("Giới thiệu sản phẩm")
        placeholderText: L10n.t("Hiện cho KHÁCH đọc trên màn catalogue: thành phần, xuất xứ, cách dùng.")
        text: dialog.values.description ?? ""
        input.onTextEdited: dialog.state.setField("description", description.text)
    }

    KvCheckOption {
        objectName: "skuTrackLot"
        label: L10n.t("Quản lý theo lô")
        ticked: dialog.state.trackLot
        onChanged: value => dialog.state.setTrackLot(value)
    }
    KvCheckOption {
        objectName: "skuExpiryRequired"
        visible: dialog.state.trackLot
        label: L10n.t("Bắt buộc hạn sử dụng")
        ticked: dialog.state.expiryRequired
        onChanged: value => dialog.state.setExpiryRequired(value)
    }
    KvCheckOption {
        objectName: "skuPriceIncludesVat"
        label: L10n.t("Giá bán đã gồm VAT")
        ticked: dialog.state.priceIncludesVat
        onChanged: value => dialog.state.setPriceIncludesVat(value)
    }
    AppText {
        objectName: "skuVatPreview"
        leftPadding: TilloraTheme.spacingL
        text: dialog.state.vatPreview
        muted: true
    }

    Rectangle { width: parent.width; height: 1; color: TilloraTheme.cardBorder }
    Row {
        width: parent.width
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - addUnit.width
            text: L10n.t("Biến thể / đơn vị quy đổi")
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
        }
        AppButton {
            id: addUnit
            objectName: "skuAddUnit"
            kind: AppButton.Plain
            iconName: "add"
            text: L10n.t("Thêm đơn vị")
            onClicked: dialog.state.addUnit()
        }
    }
    AppText {
        width: parent.width
        text: L10n.t("Hệ số là số đơn vị gốc trong 1 đơn vị này, ví dụ 1 lốc = 6 chai; 1 thùng = 24 chai.")
        textStyle: TilloraTheme.BodySmall
        muted: true
        wrapMode: Text.Wrap
    }
    Repeater {
        model: dialog.state.units
        delegate: AppCard {
            id: unitCard
            required property var modelData
            required property int index
            objectName: "skuUnit_" + index
            width: parent ? parent.width : 0
            height: unitFlow.implicitHeight + 2 * padding
            padding: TilloraTheme.spacingS
            Flow {
                id: unitFlow
                anchors.fill: parent
                spacing: TilloraTheme.spacingS
                Repeater {
                    model: [
                        {key: "name", label: L10n.t("Tên đơn vị"), width: 145},
                        {key: "factor", label: L10n.t("Số đơn vị gốc"), width: 130, number: true},
                        {key: "barcode", label: L10n.t("Mã vạch"), width: 150},
                        {key: "cost", label: L10n.t("Giá nhập"), width: 125, number: true},
                        {key: "price", label: L10n.t("Giá bán"), width: 125, number: true},
                        {key: "vat", label: L10n.t("VAT (%)"), width: 100, number: true}
                    ]
                    delegate: AppTextField {
                        id: unitField
                        required property var modelData
                        objectName: "skuUnitField_" + modelData.key
                        width: modelData.width
                        label: modelData.label
                        text: unitCard.modelData[modelData.key] ?? ""
                        inputMethodHints: modelData.number ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
                        input.onTextEdited: dialog.state.setUnitField(unitCard.index, unitField.modelData.key, unitField.text)
                    }
                }
                KvCheckOption {
                    id: unitVat
                    objectName: "skuUnitVat"
                    width: 190
                    label: L10n.t("Giá gồm VAT")
                    ticked: unitCard.modelData.price_includes_vat === true
                    onChanged: value => {
                        unitVat.ticked = value
                        dialog.state.setUnitPriceIncludesVat(unitCard.index, value)
                    }
                }
                AppIconButton {
                    objectName: "skuRemoveUnit"
                    iconName: "close"
                    iconColor: TilloraTheme.error
                    toolTip: L10n.t("Xóa đơn vị")
                    onClicked: dialog.state.removeUnit(unitCard.index)
                }
            }
        }
    }

    actions: [
        AppButton {
            objectName: "skuDelete"
            visible: dialog.state.showDelete
            enabled: !dialog.state.busy
            kind: AppButton.Plain
            danger: true
            text: L10n.t("Xóa sản phẩm")
            onClicked: dialog.state.remove()
        },
        AppButton {
            objectName: "skuCancel"
            kind: AppButton.Plain
            enabled: !dialog.state.busy
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "skuSave"
            enabled: !dialog.state.busy
            busy: dialog.state.busy
            text: dialog.state.isEdit ? L10n.t("Cập nhật sản phẩm") : L10n.t("Lưu hàng hóa")
            onClicked: dialog.state.confirm()
        }
    ]
}
