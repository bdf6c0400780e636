pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Customer

// The tax-code (MST) input of a form, over its TaxLookupController: digits, at most 13. At its
// end a spinner while looking up, a green badge once verified, else the lookup button; Enter looks
// up too, also when verified. `message` reports each lookup's outcome, translated, for a toast.
Column {
    id: mst
    required property TaxLookupController controller
    property string label
    property string hint
    property bool dense: true
    signal message(string text, bool isError)

    spacing: TilloraTheme.spacingXs

    Connections {
        target: mst.controller
        function onMessage(text: string, isError: bool) { mst.message(text, isError) }
    }

    HolderField {
        id: codeField
        objectName: "mstInput"
        width: mst.width
        holder: mst.controller.taxCode
        label: mst.label
        placeholderText: mst.hint
        dense: mst.dense
        // Digits, at most 13; a branch's code as the register writes it ("0312345678-001") stays
        // whole and editable.
        maximumLength: 14
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegularExpressionValidator { regularExpression: /[0-9]{0,13}|[0-9]{10}-[0-9]{0,3}/ }
        trailingWidth: TilloraTheme.iconButtonSize
        onAccepted: mst.controller.run()

        trailing: [
            Item {
                width: TilloraTheme.iconButtonSize
                height: TilloraTheme.iconButtonSize

                AppSpinner {
                    objectName: "mstBusy"
                    anchors.centerIn: parent
                    visible: mst.controller.busy
                    size: TilloraTheme.iconSize
                }
                AppIcon {
                    objectName: "mstVerifiedBadge"
                    anchors.centerIn: parent
                    visible: !mst.controller.busy && mst.controller.verified
                    name: "shield"
                    color: TilloraTheme.success
                }
                AppIconButton {
                    objectName: "mstLookupButton"
                    anchors.centerIn: parent
                    visible: !mst.controller.busy && !mst.controller.verified
                    iconName: "search"
                    iconColor: TilloraTheme.primary
                    toolTip: L10n.t("Truy xuất thông tin công ty từ Cục Thuế")
                    onClicked: mst.controller.run()
                }
            }
        ]
    }

    AppText {
        objectName: "mstVerifiedNote"
        width: mst.width
        visible: mst.controller.verified
        text: L10n.t("Đã xác thực Cục Thuế — xóa MST để nhập/kiểm tra lại")
        textStyle: TilloraTheme.BodySmall
        color: TilloraTheme.success
        wrapMode: Text.Wrap
    }
}
