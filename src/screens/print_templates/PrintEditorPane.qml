pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.PrintTemplates

// The editor pane, scrolled as one column: the paper ("KHỔ IN"), for bills the store's texts and
// print settings, the template's rows with their cards and add buttons, and the token palette.
Flickable {
    id: pane
    required property PrintTemplateDesignerState state

    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: column
        width: pane.width - TilloraTheme.spacingS
        spacing: 16

        PrintSection {
            width: column.width
            title: L10n.t("KHỔ IN")
            Flow {
                width: parent.width
                spacing: TilloraTheme.spacingM
                Repeater {
                    model: pane.state.paperFields
                    delegate: PrintNumberField {
                        required property var modelData
                        state: pane.state
                        key: modelData.key
                        width: (column.width - TilloraTheme.spacingM) / 2
                        label: modelData.translate ? L10n.t(modelData.label) : modelData.label
                    }
                }
            }
            AppText {
                objectName: "printPaperError"
                visible: pane.state.paperError !== ""
                width: parent.width
                wrapMode: Text.Wrap
                text: pane.state.paperError
                color: TilloraTheme.error
                textStyle: TilloraTheme.BodySmall
            }
            AppButton {
                objectName: "printPickBackground"
                visible: pane.state.kind !== "bill"
                kind: AppButton.Outlined
                iconName: pane.state.hasBackground ? "check" : "image-off"
                text: L10n.t("Chọn nền tem")
                onClicked: pane.state.pickBackground()
            }
        }

        PrintSection {
            width: column.width
            visible: pane.state.kind === "bill"
            title: L10n.t("THÔNG TIN CỬA HÀNG")
            Flow {
                width: parent.width
                spacing: TilloraTheme.spacingM
                Repeater {
                    model: pane.state.storeFields
                    delegate: PrintStoreField {
                        required property var modelData
                        objectName: "printStore_" + modelData.key
                        // Tax code and phone side by side, the rest across.
                        width: modelData.key === "taxCode" || modelData.key === "phone"
                               ? (column.width - TilloraTheme.spacingM) / 2 : column.width
                        lines: modelData.lines
                        label: modelData.translate ? L10n.t(modelData.label) : modelData.label
                        text: pane.state.billValues[modelData.key]
                        onEdited: (value) => pane.state.setBillField(modelData.key, value)
                    }
                }
            }
            AppText { text: L10n.t("Độ đậm bản in (sắc tố đen)"); font.weight: Font.Bold }
            AppText {
                width: parent.width
                wrapMode: Text.Wrap
                muted: true
                textStyle: TilloraTheme.BodySmall
                text: L10n.t("Chỉnh độ đậm/nhạt mực khi in. Bản in càng đậm càng rõ nhưng tốn giấy nhiệt & mòn đầu in hơn.")
            }
            Flow {
                width: parent.width
                spacing: TilloraTheme.spacingS
                Repeater {
                    model: pane.state.densities
                    delegate: Rectangle {
                        id: chip
                        required property var modelData
                        readonly property bool selected: modelData.key === pane.state.densityKey
                        objectName: "printDensity_" + modelData.key
                        implicitWidth: chipRow.implicitWidth + 2 * TilloraTheme.spacingM
                        implicitHeight: TilloraTheme.iconButtonSize
                        radius: height / 2
                        color: TilloraTheme.surface
                        border.width: selected ? 2 : 1
                        border.color: selected ? TilloraTheme.primary : TilloraTheme.cardBorder
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: TilloraTheme.spacingS
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 14
                                height: 14
                                radius: 3
                                color: chip.modelData.color
                            }
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: L10n.t(chip.modelData.label)
                                font.weight: chip.selected ? Font.Bold : Font.Normal
                                color: chip.selected ? TilloraTheme.primary : TilloraTheme.text
                            }
                        }
                        TapHandler { onTapped: pane.state.setBillField("printDensity", chip.modelData.key) }
                    }
                }
            }
            AppText { text: L10n.t("Cỡ chữ bản in"); font.weight: Font.Bold }
            AppText {
                width: parent.width
                wrapMode: Text.Wrap
                muted: true
                textStyle: TilloraTheme.BodySmall
                text: L10n.t("Chữ to hơn dễ đọc và tốn thêm giấy. Ba mức đầu giữ nguyên số cột nên bố cục bill không đổi; mức cuối làm số cột giảm một nửa.")
            }
            Flow {
                width: parent.width
                spacing: TilloraTheme.spacingS
                Repeater {
                    model: pane.state.fontScales
                    delegate: PrintSegCell {
                        required property int index
                        required property string modelData
                        objectName: "printFontScale_" + index
                        text: L10n.t(modelData)
                        selected: index === pane.state.fontScale
                        onClicked: pane.state.setBillField("fontScale", String(index))
                    }
                }
            }
        }

        PrintSection {
            width: column.width
            title: L10n.t("NỘI DUNG MẪU")
            Row {
                id: presetBar
                objectName: "printPresetBar"
                visible: pane.state.kind === "bill"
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
            AppText {
                objectName: "printNoRows"
                visible: pane.state.rowModel.count === 0
                width: parent.width
                wrapMode: Text.Wrap
                muted: true
                text: L10n.t("Chưa có dòng nào — bấm “+ Dòng chữ” bên dưới.")
            }
            Column {
                id: cards
                objectName: "printRowCards"
                width: parent.width
                spacing: TilloraTheme.spacingS
                Repeater {
                    id: cardRepeater
                    model: pane.state.rowModel
                    delegate: PrintRowCard {
                        id: rowCard
                        state: pane.state
                        width: cards.width
                        onDropped: (offset) => cards.drop(rowCard.index, offset)
                    }
                }
                // The new place counts the other cards whose middle lies above the dragged card's.
                function drop(from, offset) {
                    const moved = cardRepeater.itemAt(from)
                    if (!moved)
                        return
                    const middle = moved.y + offset + moved.height / 2
                    let to = 0
                    for (let i = 0; i < cardRepeater.count; ++i) {
                        const other = cardRepeater.itemAt(i)
                        if (i !== from && other && other.y + other.height / 2 < middle)
                            ++to
                    }
                    if (to !== from)
                        pane.state.reorderRows(from, to)
                }
            }
            Flow {
                width: parent.width
                spacing: TilloraTheme.spacingS
                AppButton {
                    objectName: "printAddText"
                    kind: AppButton.Outlined
                    iconName: "add"
                    text: L10n.t("Dòng chữ")
                    onClicked: pane.state.addRow("text")
                }
                AppButton {
                    objectName: "printAddLine"
                    kind: AppButton.Outlined
                    iconName: "minus"
                    text: L10n.t("Đường kẻ")
                    onClicked: pane.state.addRow("line")
                }
                AppButton {
                    objectName: "printAddItems"
                    visible: pane.state.offersItems
                    kind: AppButton.Outlined
                    iconName: "list-remove"
                    text: L10n.t("Bảng món")
                    onClicked: pane.state.addRow("items")
                }
                AppButton {
                    objectName: "printAddImage"
                    kind: AppButton.Outlined
                    iconName: "image-off"
                    text: L10n.t("Logo/Ảnh")
                    onClicked: pane.state.addRow("image")
                }
                AppButton {
                    objectName: "printAddQr"
                    kind: AppButton.Outlined
                    iconName: "grid"
                    text: L10n.t("Mã QR")
                    onClicked: pane.state.addRow("qr")
                }
                AppButton {
                    objectName: "printRestoreDefault"
                    kind: AppButton.Plain
                    iconName: "refresh"
                    text: L10n.t("Khôi phục mẫu chuẩn")
                    onClicked: pane.state.restoreDefault()
                }
            }
        }

        PrintSection {
            width: column.width
            title: L10n.t("CHÈN DỮ LIỆU")
            Repeater {
                model: pane.state.tokenPalette
                delegate: Column {
                    id: group
                    required property var modelData
                    width: column.width
                    spacing: TilloraTheme.spacingXs
                    AppText {
                        text: L10n.t(group.modelData.title)
                        textStyle: TilloraTheme.LabelSmall
                        muted: true
                    }
                    Flow {
                        width: parent.width
                        spacing: TilloraTheme.spacingXs
                        Repeater {
                            model: group.modelData.tokens
                            delegate: AppButton {
                                required property var modelData
                                objectName: "printToken_" + modelData.token.slice(1, -1)
                                kind: AppButton.Outlined
                                text: modelData.translate ? L10n.t(modelData.label) : modelData.label
                                // Pressing keeps the text field's caret: the button takes no focus.
                                focusPolicy: Qt.NoFocus
                                onClicked: pane.state.insertToken(modelData.token)
                            }
                        }
                    }
                }
            }
        }
    }
}
