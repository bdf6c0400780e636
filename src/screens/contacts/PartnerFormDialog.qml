pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Customer
import Tillora.Screens.Contacts

// One partner: the type (which shows and hides the contact person, the perk and the e-invoice box),
// the avatar, identity, the tax code with the company lookup, the delivery address, the default
// perk, a note, active and the automatic VAT invoice. "Hủy" and Escape ask before dropping edits.
DialogFrame {
    id: dialog
    objectName: "partnerFormDialog"
    required property PartnerFormDialogState state

    title: dialog.state.isEdit ? L10n.t("Sửa liên hệ") : L10n.t("Thêm liên hệ")
    preferredWidth: 580
    onDismissed: dialog.state.requestClose()

    component Caption: AppText {
        textStyle: TilloraTheme.LabelLarge
        font.weight: Font.Bold
        muted: true
    }
    component Tick: Row {
        id: tick
        property bool checked
        property string label
        property string note
        signal toggled()
        spacing: TilloraTheme.spacingS
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            radius: 4
            color: tick.checked ? TilloraTheme.primary : "transparent"
            border.width: 2
            border.color: tick.checked ? TilloraTheme.primary : TilloraTheme.textFaint
            AppIcon { anchors.centerIn: parent; visible: tick.checked; name: "check"; size: 14; color: TilloraTheme.onPrimary }
        }
        AppText { anchors.verticalCenter: parent.verticalCenter; text: tick.label; font.weight: tick.note !== "" ? Font.Bold : Font.Normal }
        AppText { anchors.verticalCenter: parent.verticalCenter; text: tick.note; muted: true; visible: tick.note !== "" }
        TapHandler { onTapped: tick.toggled() }
    }

    AppText {
        width: parent.width
        text: L10n.t("Khách hàng, nhà cung cấp hoặc nhân viên")
        muted: true
    }

    Caption { text: L10n.t("LOẠI LIÊN HỆ") }
    Row {
        id: typeRow
        width: parent.width
        spacing: TilloraTheme.spacingS
        Repeater {
            model: dialog.state.typeTiles
            delegate: Rectangle {
                id: tile
                required property var modelData
                readonly property bool chosen: dialog.state.partnerType === modelData.key
                objectName: "typeTile_" + modelData.key
                width: (typeRow.width - 3 * TilloraTheme.spacingS) / 4
                height: 64
                radius: TilloraTheme.cardRadius
                color: chosen ? TilloraTheme.primaryContainer : TilloraTheme.surface
                border.width: chosen ? 2 : 1
                border.color: chosen ? TilloraTheme.stateTeal : TilloraTheme.cardBorder
                Column {
                    anchors.centerIn: parent
                    AppText { anchors.horizontalCenter: parent.horizontalCenter; text: tile.modelData.icon }
                    AppText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tile.modelData.label
                        color: tile.chosen ? TilloraTheme.stateTeal : TilloraTheme.text
                        font.weight: tile.chosen ? Font.Bold : Font.Normal
                    }
                }
                TapHandler { onTapped: dialog.state.partnerType = tile.modelData.key }
            }
        }
    }

    Row {
        width: parent.width
        spacing: TilloraTheme.spacingM
        ContactAvatar {
            radius: 28
            name: dialog.state.name.text
            initial: dialog.state.name.text.trim() === "" ? "?" : dialog.state.name.text.trim().charAt(0).toUpperCase()
            source: dialog.state.avatarUrl
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            AppText { text: L10n.t("Ảnh đại diện"); font.weight: Font.Bold }
            AppText {
                objectName: "avatarStatus"
                text: dialog.state.avatar !== "" ? L10n.t("Đã chọn ảnh đại diện") : L10n.t("Chưa có ảnh")
                muted: true
            }
        }
        AppButton {
            objectName: "pickAvatarButton"
            anchors.verticalCenter: parent.verticalCenter
            kind: AppButton.Outlined
            iconName: "image"
            text: dialog.state.uploading ? L10n.t("Đang tải") : L10n.t("Chọn ảnh")
            busy: dialog.state.uploading
            enabled: !dialog.state.uploading
            onClicked: dialog.state.pickAvatar()
        }
        AppIconButton {
            objectName: "clearAvatarButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: dialog.state.avatar !== ""
            enabled: !dialog.state.uploading
            iconName: "close"
            toolTip: L10n.t("Xóa ảnh")
            onClicked: dialog.state.clearAvatar()
        }
    }

    HolderField {
        objectName: "codeField"
        width: parent.width
        holder: dialog.state.code
        label: L10n.t("MÃ KH")
        placeholderText: L10n.t("Để trống tự sinh TC000001")
    }
    HolderField {
        objectName: "nameField"
        width: parent.width
        holder: dialog.state.name
        label: L10n.t("TÊN") + " *"
        placeholderText: dialog.state.nameHint
        Component.onCompleted: forceInputFocus()
    }
    TaxLockedField {
        objectName: "companyField"
        width: parent.width
        holder: dialog.state.company
        label: L10n.t("CÔNG TY")
        placeholderText: L10n.t("Tên công ty (nếu có)")
        isDense: false
        locked: dialog.state.taxLookup.verified
    }
    Row {
        width: parent.width
        spacing: TilloraTheme.spacingS
        HolderField {
            objectName: "phoneField"
            width: (parent.width - TilloraTheme.spacingS) / 2
            holder: dialog.state.phone
            label: L10n.t("SỐ ĐIỆN THOẠI")
            placeholderText: "09xx xxx xxx"
            inputMethodHints: Qt.ImhDialableCharactersOnly
        }
        HolderField {
            objectName: "emailField"
            width: (parent.width - TilloraTheme.spacingS) / 2
            holder: dialog.state.email
            label: "EMAIL"
            placeholderText: "ketoan@congty.vn"
            inputMethodHints: Qt.ImhEmailCharactersOnly
        }
    }
    MstField {
        objectName: "mstField"
        width: parent.width
        controller: dialog.state.taxLookup
        label: L10n.t("MÃ SỐ THUẾ")
        hint: L10n.t("10 hoặc 13 chữ số")
        dense: false
    }
    AppText {
        objectName: "lookupMessage"
        width: parent.width
        visible: dialog.state.lookupMessage !== ""
        text: dialog.state.lookupMessage
        color: dialog.state.lookupMessage.startsWith("✓") ? TilloraTheme.success : TilloraTheme.error
        wrapMode: Text.Wrap
    }
    HolderField {
        objectName: "contactField"
        width: parent.width
        visible: dialog.state.showContact
        holder: dialog.state.contact
        label: L10n.t("NGƯỜI LIÊN HỆ")
        placeholderText: L10n.t("Tên người phụ trách bên NCC")
    }
    AddressFields {
        objectName: "addressFields"
        width: parent.width
        fields: dialog.state.addressFields
    }
    Row {
        width: parent.width
        visible: dialog.state.showPerk
        spacing: TilloraTheme.spacingS
        Column {
            width: (parent.width - TilloraTheme.spacingS) / 2
            spacing: TilloraTheme.spacingXs
            Caption { text: dialog.state.perkTitle }
            PerkTypeBox {
                objectName: "perkTypeBox"
                width: parent.width
                rows: [
                    { key: "none", label: L10n.t("Không ưu đãi") },
                    { key: "pct", label: L10n.t("Giảm theo %") },
                    { key: "amount", label: L10n.t("Giảm số tiền") },
                    { key: "free", label: L10n.t("Miễn phí") }
                ]
                current: dialog.state.perkType
                onChosen: (key) => dialog.state.perkType = key
            }
        }
        HolderField {
            objectName: "perkValueField"
            width: (parent.width - TilloraTheme.spacingS) / 2
            holder: dialog.state.perkValue
            label: L10n.t("Giá trị")
            placeholderText: L10n.t("Giá trị")
            inputMethodHints: Qt.ImhDigitsOnly
        }
    }
    HolderField {
        objectName: "noteField"
        width: parent.width
        holder: dialog.state.note
        label: L10n.t("GHI CHÚ")
        placeholderText: L10n.t("Ghi chú nội bộ")
    }
    Tick {
        objectName: "activeBox"
        checked: dialog.state.active
        label: L10n.t("Active — đang hoạt động")
        note: L10n.t(" (bỏ chọn = Inactive, lưu trữ — không xóa)")
        onToggled: dialog.state.active = !dialog.state.active
    }
    Tick {
        objectName: "autoInvoiceBox"
        visible: dialog.state.showAutoInvoice
        checked: dialog.state.autoInvoice
        label: L10n.t("Tự động chọn xuất hóa đơn VAT khi thanh toán")
        onToggled: dialog.state.autoInvoice = !dialog.state.autoInvoice
    }
    Rectangle {
        objectName: "formMessage"
        width: parent.width
        visible: dialog.state.message !== ""
        height: messageText.implicitHeight + 2 * TilloraTheme.spacingS
        radius: TilloraTheme.cardRadius
        color: dialog.state.messageIsError ? TilloraTheme.error : TilloraTheme.toastBackground
        AppText {
            id: messageText
            x: TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 2 * TilloraTheme.spacingM
            text: dialog.state.message
            color: TilloraTheme.onPrimary
            wrapMode: Text.Wrap
        }
    }

    actions: [
        AppButton {
            objectName: "deleteButton"
            visible: dialog.state.mayDelete
            kind: AppButton.Plain
            danger: true
            text: L10n.t("Xóa")
            busy: dialog.state.deleting
            enabled: dialog.state.canSave
            onClicked: dialog.state.requestDelete()
        },
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.requestClose()
        },
        AppButton {
            objectName: "saveButton"
            text: dialog.state.isEdit ? L10n.t("Lưu") : L10n.t("Tạo")
            busy: dialog.state.saving
            enabled: dialog.state.canSave
            onClicked: dialog.state.confirm()
        }
    ]
}
