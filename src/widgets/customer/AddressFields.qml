pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Customer

// A Vietnamese address in its parts: street detail (with the split button), then province and ward
// side by side, with suggestions from the address book once it has loaded. Without the book the
// province is plain text and no ward is offered.
Column {
    id: root
    required property AddressFieldsState fields

    spacing: TilloraTheme.spacingS

    HolderField {
        objectName: "addressDetail"
        width: root.width
        holder: root.fields.detail
        label: root.fields.label
        placeholderText: L10n.t("Số nhà, tên đường, ấp/tổ/khu phố")
        locked: root.fields.locked
        trailingWidth: TilloraTheme.iconButtonSize
        onAccepted: root.fields.detailAccepted()
        trailing: [
            AppIconButton {
                objectName: "addressSplitButton"
                iconName: "split"
                iconColor: TilloraTheme.primary
                toolTip: L10n.t("Tự tách phường/xã, tỉnh/thành")
                enabled: !root.fields.locked && root.fields.bookLoaded
                onClicked: root.fields.splitNow()
            }
        ]
    }

    Row {
        width: root.width
        spacing: TilloraTheme.spacingS

        SuggestField {
            id: provinceBox
            objectName: "addressProvince"
            width: (root.width - TilloraTheme.spacingS) / 2
            holder: root.fields.province
            label: L10n.t("Tỉnh/Thành phố")
            locked: root.fields.locked || !root.fields.bookLoaded
            suggestions: root.fields.bookLoaded ? root.fields.provinceSuggestions(provinceBox.input.text) : []
            onChosen: (index) => root.fields.chooseProvince(index)
        }
        SuggestField {
            id: wardBox
            objectName: "addressWard"
            width: (root.width - TilloraTheme.spacingS) / 2
            holder: root.fields.ward
            label: L10n.t("Phường/Xã")
            locked: root.fields.locked || !root.fields.hasWardProvince
            // Follows the province the holders name, not only the typed text.
            suggestions: root.fields.hasWardProvince && (root.fields.province.text + root.fields.provinceCode.text) !== ""
                         ? root.fields.wardSuggestions(wardBox.input.text) : []
            onChosen: (index) => root.fields.chooseWard(index)
        }
    }
}
