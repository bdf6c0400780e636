pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.PrintTemplates

// The editor pane: for bills the preset cards, then the template's rows and the restore of the
// standard template. The row editor and the paper and store settings take their place here.
Flickable {
    id: pane
    required property PrintTemplateDesignerState state

    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: column
        width: pane.width
        spacing: 16

        PrintSection {
            width: column.width
            visible: pane.state.kind === "bill"
            title: L10n.t("Mẫu nhanh")
            Row {
                id: presetBar
                objectName: "printPresetBar"
                width: parent.width
                spacing: TilloraTheme.spacingM
                readonly property real cardHeight: {
                    let tallest = 0
                    for (let i = 0; i < presetRepeater.count; ++i) {
                        const card = presetRepeater.itemAt(i)
                        if (card)
                            tallest = Math.max(tallest, card.implicitHeight)
                    }
                    return tallest
                }
                Repeater {
                    id: presetRepeater
                    model: pane.state.presets
                    delegate: PrintPresetCard {
                        required property var modelData
                        objectName: "printPreset_" + modelData.key
                        width: (presetBar.width - 2 * presetBar.spacing) / 3
                        height: presetBar.cardHeight
                        preset: modelData
                        selected: modelData.key === pane.state.preset
                        onClicked: pane.state.applyPreset(modelData.key)
                    }
                }
            }
        }

        PrintSection {
            width: column.width
            title: L10n.t("Dòng nội dung")
            Repeater {
                model: pane.state.rows
                delegate: Rectangle {
                    id: rowItem
                    required property var modelData
                    width: column.width
                    height: rowText.implicitHeight + 2 * TilloraTheme.spacingS
                    radius: TilloraTheme.fieldRadius
                    color: modelData.id === pane.state.activeRowId ? TilloraTheme.primaryContainer : TilloraTheme.fieldFill
                    AppText {
                        id: rowText
                        x: TilloraTheme.spacingM
                        y: TilloraTheme.spacingS
                        width: parent.width - 2 * TilloraTheme.spacingM
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: rowItem.modelData.type === "text" ? rowItem.modelData.text
                              : rowItem.modelData.type === "line" ? "— — —"
                              : rowItem.modelData.type === "qr" ? "QR " + rowItem.modelData.qrText
                              : rowItem.modelData.type === "barcode" ? "||| " + rowItem.modelData.barcodeText
                              : rowItem.modelData.type === "image" ? rowItem.modelData.label
                              : "{items}"
                    }
                    TapHandler { onTapped: pane.state.focusRow(rowItem.modelData.id) }
                }
            }
            AppButton {
                objectName: "printRestoreDefault"
                kind: AppButton.Outlined
                iconName: "refresh"
                text: L10n.t("Khôi phục mẫu chuẩn")
                onClicked: pane.state.restoreDefault()
            }
        }
    }
}
