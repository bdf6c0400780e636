pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings
import Tillora.Screens.MenuItemForm

// The menu item form over the whole window: the form panel at the left (580 at most) and the guests'
// preview on the dimmed rest. A tap beside the preview, "Hủy" and the close button end it with
// nothing; the primary button saves (after a manager's PIN) and ends it with true.
SideSheet {
    id: sheet
    objectName: "menuItemFormSheet"
    required property MenuItemFormState state
    // As plain script values, for the list calls below.
    readonly property var scheduleModeList: state.scheduleModes
    readonly property var chosenDays: state.days

    sheetWidth: Infinity
    elevation: 0
    backgroundColor: "transparent"
    onDismissed: sheet.state.cancel()

    // Closing asks first when something typed would be lost; the state says when it may close.
    Connections {
        target: sheet.state
        function onCloseApproved() { sheet.dismiss() }
    }

    Rectangle {
        id: formPanel
        objectName: "menuItemFormPanel"
        width: TilloraTheme.dialogWidth(sheet.width, 580)
        height: parent.height
        color: TilloraTheme.surface
        Keys.onEscapePressed: (event) => { sheet.state.requestClose(); event.accepted = true }

        SideSheetScaffold {
            title: L10n.t(sheet.state.title)
            onCloseRequested: sheet.state.requestClose()
            actions: [
                AppButton {
                    objectName: "menuItemFormCancel"
                    kind: AppButton.Plain
                    text: L10n.t("Hủy")
                    onClicked: sheet.state.requestClose()
                },
                AppButton {
                    objectName: "menuItemFormSave"
                    text: L10n.t(sheet.state.primaryText)
                    busy: sheet.state.saving
                    onClicked: sheet.state.confirm()
                }
            ]

            // After a save refused because someone else saved the item: what they changed.
            AppText {
                objectName: "menuItemFormNotice"
                Layout.fillWidth: true
                visible: sheet.state.notice !== ""
                text: sheet.state.notice
                color: TilloraTheme.error
                wrapMode: Text.Wrap
            }

            RowLayout {
                spacing: TilloraTheme.spacingM
                AppTextField {
                    objectName: "menuFormCode"
                    Layout.preferredWidth: 140
                    label: L10n.t("Mã món")
                    placeholderText: L10n.t("VD: 0200104")
                    text: sheet.state.code
                    onTextChanged: sheet.state.setCode(text)
                }
                AppTextField {
                    objectName: "menuFormName"
                    Layout.fillWidth: true
                    label: L10n.t("Tên món")
                    placeholderText: L10n.t("VD: Bún bò Huế")
                    text: sheet.state.name
                    onTextChanged: sheet.state.setName(text)
                }
            }
            RowLayout {
                spacing: TilloraTheme.spacingM
                AppTextField {
                    objectName: "menuFormPrice"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: L10n.t("Giá")
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: sheet.state.price
                    onTextChanged: sheet.state.setPrice(text)
                }
                AppTextField {
                    objectName: "menuFormEmoji"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: "Emoji"
                    text: sheet.state.emoji
                    onTextChanged: sheet.state.setEmoji(text)
                }
                AppTextField {
                    objectName: "menuFormSla"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: L10n.t("SLA phút")
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: sheet.state.sla
                    onTextChanged: sheet.state.setSla(text)
                }
            }
            RowLayout {
                spacing: TilloraTheme.spacingM
                AppTextField {
                    objectName: "menuFormVat"
                    Layout.preferredWidth: 140
                    label: "VAT (%)"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: sheet.state.vatRate
                    onTextChanged: sheet.state.setVatRate(text)
                }
                StaffSwitch {
                    objectName: "menuFormVatIncluded"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBottom
                    text: L10n.t("Đơn giá đã gồm VAT")
                    checked: sheet.state.priceIncludesVat
                    onToggled: sheet.state.setPriceIncludesVat(checked)
                }
            }
            RowLayout {
                spacing: TilloraTheme.spacingM
                Column {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: TilloraTheme.spacingXs
                    AppText { text: L10n.t("Nhóm"); textStyle: TilloraTheme.LabelLarge; muted: true }
                    StaffChoiceBox {
                        objectName: "menuFormCategory"
                        width: parent.width
                        rows: sheet.state.categoryChoices
                        currentIndex: sheet.state.categoryIndex
                        onChosen: (key) => sheet.state.chooseCategory(key)
                    }
                }
                Column {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: TilloraTheme.spacingXs
                    AppText { text: "Station"; textStyle: TilloraTheme.LabelLarge; muted: true }
                    StaffChoiceBox {
                        objectName: "menuFormStation"
                        width: parent.width
                        rows: sheet.state.stationChoices
                        currentIndex: sheet.state.stationIndex
                        onChosen: (key) => sheet.state.chooseStation(key)
                    }
                }
            }
            MenuImageEditor {
                state: sheet.state
            }
            MenuFormArea {
                objectName: "menuFormDescription"
                label: L10n.t("Mô tả món")
                text: sheet.state.description
                onTextChanged: sheet.state.setDescription(text)
            }
            Item {
                implicitHeight: translationsButton.implicitHeight
                AppButton {
                    id: translationsButton
                    objectName: "menuFormTranslations"
                    kind: AppButton.Outlined
                    iconName: "document"
                    text: L10n.t("Bản dịch")
                    onClicked: sheet.state.openTranslations()
                }
            }
            RowLayout {
                spacing: TilloraTheme.spacingM
                MenuFormArea {
                    objectName: "menuFormIngredients"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: L10n.t("Nguyên liệu (hiển thị)")
                    placeholderText: L10n.t("thịt bò, hành...")
                    text: sheet.state.ingredients
                    onTextChanged: sheet.state.setIngredients(text)
                }
                MenuFormArea {
                    objectName: "menuFormAllergens"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: L10n.t("Allergen / dị ứng")
                    placeholderText: L10n.t("sữa, trứng...")
                    text: sheet.state.allergens
                    onTextChanged: sheet.state.setAllergens(text)
                }
            }
            MenuRecipeEditor {
                state: sheet.state
            }
            MenuOptionGroupsEditor {
                state: sheet.state
            }
            Column {
                spacing: TilloraTheme.spacingS
                AppText { text: L10n.t("Lịch bán"); textStyle: TilloraTheme.TitleSmall; font.weight: Font.Bold }
                StaffChoiceBox {
                    objectName: "menuFormSchedule"
                    width: Math.min(parent.width, 280)
                    rows: sheet.scheduleModeList.map((m) => ({ key: m.key, label: L10n.t(m.label) }))
                    currentIndex: sheet.state.schedModeIndex
                    onChosen: (key) => sheet.state.chooseScheduleMode(key)
                }
                RowLayout {
                    visible: sheet.state.schedMode === "daily" || sheet.state.schedMode === "weekly"
                    width: parent.width
                    spacing: TilloraTheme.spacingM
                    AppTextField {
                        objectName: "menuFormStart"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: L10n.t("Từ giờ")
                        placeholderText: "08:00"
                        text: sheet.state.start
                        onTextChanged: sheet.state.setStart(text)
                    }
                    AppTextField {
                        objectName: "menuFormEnd"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: L10n.t("Đến giờ")
                        placeholderText: "21:00"
                        text: sheet.state.end
                        onTextChanged: sheet.state.setEnd(text)
                    }
                }
                Flow {
                    visible: sheet.state.schedMode === "weekly"
                    width: parent.width
                    spacing: TilloraTheme.spacingXs
                    Repeater {
                        model: ["CN", "T2", "T3", "T4", "T5", "T6", "T7"]
                        delegate: AppButton {
                            required property string modelData
                            required property int index
                            objectName: "menuFormDay_" + index
                            kind: sheet.chosenDays.indexOf(String(index)) >= 0 ? AppButton.Filled : AppButton.Outlined
                            text: modelData
                            onClicked: sheet.state.toggleDay(String(index))
                        }
                    }
                }
                AppTextField {
                    objectName: "menuFormDate"
                    visible: sheet.state.schedMode === "date"
                    width: Math.min(parent.width, 280)
                    label: L10n.t("Ngày bán (YYYY-MM-DD)")
                    placeholderText: "2026-06-30"
                    text: sheet.state.date
                    onTextChanged: sheet.state.setDate(text)
                }
            }
            Column {
                spacing: 0
                StaffSwitch {
                    objectName: "menuFormHidden"
                    width: parent.width
                    text: L10n.t("Ẩn khỏi thực đơn (cả POS lẫn khách)")
                    checked: sheet.state.hidden
                    onToggled: sheet.state.setHidden(checked)
                }
                StaffSwitch {
                    objectName: "menuFormTablet"
                    width: parent.width
                    text: L10n.t("Hiện ở Tablet Self-Order")
                    checked: !sheet.state.selfOrderHidden
                    onToggled: sheet.state.setShownOnTablet(checked)
                }
                AppText {
                    width: parent.width
                    text: L10n.t("Tắt = ẩn khỏi màn khách tự gọi, vẫn hiện ở F&B POS.")
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                    wrapMode: Text.Wrap
                }
                StaffSwitch {
                    objectName: "menuFormDineIn"
                    width: parent.width
                    text: L10n.t("Bán tại chỗ")
                    checked: sheet.state.availableDineIn
                    onToggled: sheet.state.setAvailableDineIn(checked)
                }
                StaffSwitch {
                    objectName: "menuFormTakeaway"
                    width: parent.width
                    text: L10n.t("Bán mang đi")
                    checked: sheet.state.availableTakeaway
                    onToggled: sheet.state.setAvailableTakeaway(checked)
                }
                AppText {
                    width: parent.width
                    text: L10n.t("Hiện lưu trạng thái để tham khảo/báo cáo — hệ thống chưa có luồng đặt món \"mang về\" riêng để tự chặn bán theo kênh.")
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // The dimmed rest: a tap here closes the form; taps on the preview itself do nothing.
    Flickable {
        id: previewFlick
        objectName: "menuItemPreviewArea"
        x: formPanel.width
        width: parent.width - formPanel.width
        height: parent.height
        contentWidth: width
        contentHeight: previewBox.height + 2 * TilloraTheme.spacingXl
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true
        MouseArea {
            objectName: "menuItemPreviewBeside"
            width: previewFlick.width
            height: Math.max(previewFlick.height, previewFlick.contentHeight)
            onClicked: sheet.state.requestClose()
        }
        Item {
            id: previewBox
            x: (previewFlick.width - width) / 2
            y: Math.max(TilloraTheme.spacingXl, (previewFlick.height - height) / 2)
            width: previewView.width
            height: previewView.implicitHeight
            MouseArea {
                anchors.fill: parent
            }
            MenuItemPreview {
                id: previewView
                objectName: "menuItemPreview"
                width: cardWidth
                cardWidth: Math.min(TilloraTheme.dialogWidth(sheet.width, 460),
                                    previewFlick.width - 2 * TilloraTheme.spacingL)
                state: sheet.state
            }
        }
    }
}
