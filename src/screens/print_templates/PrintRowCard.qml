pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.PrintTemplates

// One row of the template: the drag handle, the row's own controls by type, and "Xóa dòng".
// The handle reports where the card is dragged; the list decides the new place on release.
Rectangle {
    id: card
    required property PrintTemplateDesignerState state
    required property int index
    required property string rowId
    required property string rowType
    required property var row
    property real dragOffset: 0
    signal dragMoved(real offset)
    signal dropped(real offset)

    objectName: "printRow_" + rowId
    implicitHeight: Math.max(handle.height, body.implicitHeight) + 2 * TilloraTheme.spacingS
    radius: TilloraTheme.fieldRadius
    color: TilloraTheme.surface
    border.width: 1
    border.color: rowId === card.state.activeRowId ? TilloraTheme.primary : TilloraTheme.cardBorder
    z: handleArea.pressed ? 10 : 0
    transform: Translate { y: card.dragOffset }

    Item {
        id: handle
        objectName: "printRowHandle_" + card.rowId
        x: TilloraTheme.spacingXs
        y: TilloraTheme.spacingS
        width: TilloraTheme.iconButtonSize * 0.75
        height: TilloraTheme.iconButtonSize
        AppIcon {
            anchors.centerIn: parent
            name: "move"
            color: TilloraTheme.textMuted
        }
        // A drag starts on the press, without a long press; the pane does not scroll meanwhile.
        MouseArea {
            id: handleArea
            anchors.fill: parent
            preventStealing: true
            cursorShape: Qt.SizeAllCursor
            property real startY: 0
            onPressed: (mouse) => { startY = mapToItem(null, mouse.x, mouse.y).y }
            onPositionChanged: (mouse) => {
                card.dragOffset = mapToItem(null, mouse.x, mouse.y).y - startY
                card.dragMoved(card.dragOffset)
            }
            onReleased: {
                const offset = card.dragOffset
                card.dragOffset = 0
                card.dropped(offset)
            }
            onCanceled: card.dragOffset = 0
        }
    }

    // The row's own controls: one body by type.
    Column {
        id: body
        x: handle.x + handle.width + TilloraTheme.spacingXs
        y: TilloraTheme.spacingS
        width: removeButton.x - x - TilloraTheme.spacingXs
        Row {
            visible: card.rowType === "line"
            width: body.width
            spacing: TilloraTheme.spacingS
            height: TilloraTheme.iconButtonSize
            AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "minus"; color: TilloraTheme.textMuted }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("Đường kẻ ngang")
            }
        }
        Column {
            visible: card.rowType === "qr" || card.rowType === "barcode"
            width: body.width
            spacing: TilloraTheme.spacingXs
            Row {
                spacing: TilloraTheme.spacingS
                AppIcon { name: card.rowType === "qr" ? "grid" : "tag"; color: TilloraTheme.textMuted }
                AppText {
                    text: card.rowType === "qr" ? L10n.t("Mã QR") : "Barcode"
                    font.weight: Font.Bold
                }
            }
            AppTextField {
                objectName: "printRowData_" + card.rowId
                width: parent.width
                label: L10n.t("Dữ liệu")
                text: card.row.dataText
                onTextChanged: if (text !== card.row.dataText)
                                   card.state.updateRow(card.rowId, card.rowType === "qr" ? "qrText" : "barcodeText", text)
            }
        }
        Column {
            visible: card.rowType === "image"
            width: body.width
            spacing: TilloraTheme.spacingXs
            AppText { text: L10n.t("Logo / Ảnh"); font.weight: Font.Bold }
            Row {
                spacing: TilloraTheme.spacingS
                Image {
                    visible: card.row.hasPicture
                    width: 48
                    height: 48
                    fillMode: Image.PreserveAspectFit
                    source: card.row.hasPicture ? card.row.src : ""
                }
                AppButton {
                    objectName: "printRowPickImage_" + card.rowId
                    kind: AppButton.Outlined
                    iconName: "image-off"
                    text: card.row.hasPicture ? L10n.t("Đổi ảnh") : L10n.t("Chọn ảnh logo")
                    onClicked: card.state.pickRowImage(card.rowId)
                }
                AppButton {
                    visible: card.row.hasPicture
                    kind: AppButton.Plain
                    text: L10n.t("Bỏ ảnh")
                    onClicked: card.state.updateRow(card.rowId, "src", "")
                }
            }
            Row {
                visible: card.row.hasPicture
                spacing: TilloraTheme.spacingXs
                AppText { anchors.verticalCenter: parent.verticalCenter; text: L10n.t("Cỡ logo:") }
                Repeater {
                    model: [{ label: "Nhỏ", value: 0.7 }, { label: "Vừa", value: 1.0 }, { label: "Lớn", value: 1.4 }]
                    delegate: PrintSegCell {
                        required property var modelData
                        text: L10n.t(modelData.label)
                        selected: Math.abs(card.row.logoScaleValue - modelData.value) < 0.05
                        onClicked: card.state.updateRow(card.rowId, "logoScale", modelData.value)
                    }
                }
            }
            AppText {
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: TilloraTheme.BodySmall
                muted: true
                text: card.row.hasPicture
                      ? L10n.t("Máy in nhiệt in logo dạng chữ [%1]; ảnh dùng để xem/tham chiếu.").arg(card.row.labelText)
                      : L10n.t("Chưa có ảnh — sẽ in dòng chữ [%1].").arg(card.row.labelText)
            }
        }
        Column {
            visible: card.rowType === "items"
            width: body.width
            spacing: TilloraTheme.spacingXs
            AppText { text: L10n.t("Bảng món"); font.weight: Font.Bold }
            Flow {
                width: parent.width
                spacing: TilloraTheme.spacingL
                PrintSwitch {
                    label: L10n.t("Cột SL")
                    checked: card.row.qtyOn
                    onToggled: card.state.updateRow(card.rowId, "showQty", checked)
                }
                PrintSwitch {
                    label: L10n.t("Yêu cầu thêm")
                    checked: card.row.modsOn
                    onToggled: card.state.updateRow(card.rowId, "showMods", checked)
                }
                PrintSwitch {
                    label: L10n.t("Ghi chú")
                    checked: card.row.noteOn
                    onToggled: card.state.updateRow(card.rowId, "showNote", checked)
                }
            }
            AppText {
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: TilloraTheme.BodySmall
                muted: true
                text: L10n.t("Danh sách món, số lượng, yêu cầu thêm và ghi chú theo đúng thứ tự in.")
            }
        }
        Column {
            visible: card.rowType !== "line" && card.rowType !== "qr" && card.rowType !== "barcode" && card.rowType !== "image" && card.rowType !== "items"
            width: body.width
            spacing: TilloraTheme.spacingXs
            T.TextArea {
                id: textArea
                objectName: "printRowText_" + card.rowId
                width: parent.width
                // As tall as its text: every line of the row can be read.
                implicitHeight: Math.max(contentHeight, rowMetrics.height) + topPadding + bottomPadding
                wrapMode: TextEdit.Wrap
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.font(TilloraTheme.BodyMedium).pixelSize
                color: TilloraTheme.text
                selectionColor: TilloraTheme.primaryContainer
                selectedTextColor: TilloraTheme.text
                placeholderText: L10n.t("Nhập chữ hoặc chèn {dữ liệu}…")
                placeholderTextColor: TilloraTheme.textMuted
                topPadding: TilloraTheme.spacingS
                bottomPadding: TilloraTheme.spacingS
                leftPadding: TilloraTheme.spacingS
                rightPadding: TilloraTheme.spacingS
                background: Rectangle {
                    radius: TilloraTheme.fieldRadius
                    color: TilloraTheme.fieldFill
                }
                text: card.row.textValue
                onTextChanged: if (text !== card.row.textValue) card.state.updateRow(card.rowId, "text", text)
                onActiveFocusChanged: if (activeFocus) {
                    card.state.focusRow(card.rowId)
                    card.state.setRowCaret(card.rowId, selectionStart, selectionEnd)
                }
                onCursorPositionChanged: if (activeFocus) card.state.setRowCaret(card.rowId, selectionStart, selectionEnd)
                onSelectionStartChanged: if (activeFocus) card.state.setRowCaret(card.rowId, selectionStart, selectionEnd)
                onSelectionEndChanged: if (activeFocus) card.state.setRowCaret(card.rowId, selectionStart, selectionEnd)
                FontMetrics {
                    id: rowMetrics
                    font: textArea.font
                }
                Connections {
                    target: card.state
                    function onRowCaretRequested(rowId, caret) {
                        if (rowId !== card.rowId)
                            return
                        textArea.forceActiveFocus()
                        textArea.cursorPosition = caret
                    }
                }
            }
            Row {
                spacing: TilloraTheme.spacingXs
                Repeater {
                    model: [{ value: "left", label: "Trái" }, { value: "center", label: "Giữa" }, { value: "right", label: "Phải" }]
                    delegate: PrintSegCell {
                        required property var modelData
                        objectName: "printRowAlign_" + modelData.value + "_" + card.rowId
                        text: L10n.t(modelData.label)
                        selected: card.row.alignValue === modelData.value
                        onClicked: card.state.updateRow(card.rowId, "align", modelData.value)
                    }
                }
                PrintSegCell {
                    objectName: "printRowBold_" + card.rowId
                    text: "B"
                    selected: card.row.boldValue
                    onClicked: card.state.updateRow(card.rowId, "bold", !card.row.boldValue)
                }
                Item { width: TilloraTheme.spacingM; height: 1; visible: card.state.rowFontSizes }
                AppIconButton {
                    objectName: "printRowSmaller_" + card.rowId
                    visible: card.state.rowFontSizes
                    iconName: "minus"
                    onClicked: card.state.stepFontSize(card.rowId, false)
                }
                AppText {
                    objectName: "printRowSize_" + card.rowId
                    visible: card.state.rowFontSizes
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.row.fontSizeText
                    font.family: TilloraTheme.monoFontFamily
                }
                AppIconButton {
                    objectName: "printRowLarger_" + card.rowId
                    visible: card.state.rowFontSizes
                    iconName: "add"
                    onClicked: card.state.stepFontSize(card.rowId, true)
                }
            }
        }
    }

    AppIconButton {
        id: removeButton
        objectName: "printRowDelete_" + card.rowId
        x: card.width - width - TilloraTheme.spacingXs
        y: TilloraTheme.spacingS
        iconName: "close"
        iconColor: TilloraTheme.error
        toolTip: L10n.t("Xóa dòng")
        onClicked: card.state.deleteRow(card.rowId)
    }

}
