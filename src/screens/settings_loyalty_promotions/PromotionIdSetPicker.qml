pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsLoyaltyPromotions

// A set of ids (combo SKUs or groups, branches, staff) chosen in a searchable dialog; a plain text of
// comma-separated ids when nothing was loaded to choose from.
Item {
    id: picker
    required property PromotionSettingsPanelState state
    required property string kind
    property string label
    readonly property var options: { picker.state.form; return picker.state.idOptions(picker.kind) }
    objectName: "promotionPicker_" + kind
    implicitHeight: options.length ? button.implicitHeight : typed.implicitHeight

    PromotionTextField {
        id: typed
        visible: picker.options.length === 0
        width: picker.width
        state: picker.state
        key: picker.kind
        label: picker.label
        placeholderText: { picker.state.form; return picker.state.idSetSummary(picker.kind) }
    }
    PromotionPickButton {
        id: button
        objectName: "promotionPickerButton_" + picker.kind
        visible: picker.options.length > 0
        width: picker.width
        label: picker.label
        text: { picker.state.form; return picker.state.idSetSummary(picker.kind) }
        onPressed: dialog.openWith(picker.state.idSet(picker.kind))
    }

    T.Popup {
        id: dialog
        objectName: "promotionIdSetDialog_" + picker.kind
        property var working: []
        property string query
        readonly property var rows: { dialog.query; return dialog.visible ? picker.state.filterIdOptions(picker.kind, dialog.query) : [] }
        function openWith(ids) { working = ids.slice(); query = ""; search.text = ""; open(); search.input.forceActiveFocus() }
        function flip(id) {
            const i = working.indexOf(id)
            const next = working.slice()
            if (i >= 0) next.splice(i, 1); else next.push(id)
            working = next
        }
        parent: T.Overlay.overlay
        modal: true
        width: Math.min(440, (parent ? parent.width : 440) - 32)
        height: Math.min(560, (parent ? parent.height : 560) - 32)
        x: ((parent ? parent.width : width) - width) / 2
        y: ((parent ? parent.height : height) - height) / 2
        padding: 16
        background: Rectangle { color: TilloraTheme.surface; radius: TilloraTheme.dialogRadius }
        T.Overlay.modal: Rectangle { color: TilloraTheme.scrim }
        Item {
            anchors.fill: parent
            AppText { id: head; width: parent.width; text: picker.label; font.weight: Font.Bold; textStyle: TilloraTheme.TitleSmall }
            AppTextField {
                id: search
                objectName: "promotionIdSetSearch_" + picker.kind
                anchors.top: head.bottom
                anchors.topMargin: 10
                width: parent.width
                iconName: "search"
                placeholderText: L10n.t("Tìm tên / SKU / mã vạch")
                input.onTextEdited: dialog.query = search.text
            }
            ListView {
                id: rows
                objectName: "promotionIdSetRows_" + picker.kind
                anchors.top: search.bottom
                anchors.topMargin: 8
                anchors.bottom: actions.top
                anchors.bottomMargin: 8
                width: parent.width
                clip: true
                model: dialog.rows
                delegate: Item {
                    id: row
                    required property var modelData
                    width: rows.width
                    height: modelData.subtitle !== "" || modelData.hasImage ? 52 : 40
                    readonly property bool ticked: dialog.working.indexOf(modelData.id) >= 0
                    Rectangle {
                        id: box
                        x: 4
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        radius: 4
                        color: row.ticked ? TilloraTheme.primary : "transparent"
                        border.color: row.ticked ? TilloraTheme.primary : TilloraTheme.textMuted
                        AppIcon { anchors.centerIn: parent; visible: row.ticked; name: "check"; size: 14; color: TilloraTheme.onPrimary }
                    }
                    Column {
                        x: 34
                        width: parent.width - x - (row.modelData.hasImage ? 44 : 0)
                        anchors.verticalCenter: parent.verticalCenter
                        AppText { width: parent.width; text: row.modelData.label; elide: Text.ElideRight }
                        AppText {
                            visible: row.modelData.subtitle !== ""
                            width: parent.width
                            text: row.modelData.subtitle
                            textStyle: TilloraTheme.BodySmall
                            color: TilloraTheme.textMuted
                            elide: Text.ElideRight
                        }
                    }
                    Rectangle {
                        visible: row.modelData.hasImage
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 34
                        height: 34
                        radius: 6
                        color: TilloraTheme.pageBackground
                        clip: true
                        AppIcon { anchors.centerIn: parent; visible: thumb.status !== Image.Ready; name: "tag"; size: 16; color: TilloraTheme.textMuted }
                        Image {
                            id: thumb
                            anchors.fill: parent
                            source: row.modelData.image
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                        }
                    }
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: TilloraTheme.cardBorder }
                    TapHandler { onTapped: dialog.flip(row.modelData.id) }
                }
            }
            Row {
                id: actions
                anchors.bottom: parent.bottom
                anchors.right: parent.right
                spacing: TilloraTheme.spacingS
                AppButton { objectName: "promotionIdSetClear_" + picker.kind; kind: AppButton.Plain; text: L10n.t("Bỏ chọn tất cả"); onClicked: dialog.working = [] }
                AppButton { objectName: "promotionIdSetCancel_" + picker.kind; kind: AppButton.Outlined; text: L10n.t("Hủy"); onClicked: dialog.close() }
                AppButton {
                    objectName: "promotionIdSetApply_" + picker.kind
                    text: L10n.t("Áp dụng")
                    onClicked: { picker.state.setIdSet(picker.kind, dialog.working); dialog.close() }
                }
            }
        }
    }
}
