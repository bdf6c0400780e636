pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings
import Tillora.Screens.Accounting

// "Hồ sơ thuế": the six-step wizard while no finished profile is held, else the summary.
Column {
    id: view
    objectName: "taxProfileView"
    required property OperationsPanelState state
    readonly property int step: view.state.wizardStep
    readonly property var tax: view.state.taxFields
    spacing: TilloraTheme.spacingL

    // ---- step indicator
    Row {
        width: parent.width
        objectName: "stepIndicator"
        visible: !view.state.dashboard
        Repeater {
            model: view.state.stepItems
            delegate: Item {
                id: entry
                required property var modelData
                required property int index
                width: view.width / 6
                height: 32
                Rectangle {
                    id: dot
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    radius: 12
                    color: entry.modelData.mode === "current" ? TilloraTheme.primary
                         : entry.modelData.mode === "done" ? TilloraTheme.liveGreen : TilloraTheme.trackFill
                    AppText {
                        anchors.centerIn: parent
                        text: entry.modelData.mode === "done" ? "✓" : entry.modelData.number
                        color: entry.modelData.mode === "todo" ? TilloraTheme.textMuted : TilloraTheme.onPrimary
                        textStyle: TilloraTheme.LabelMedium
                    }
                }
                AppText {
                    x: dot.width + 4
                    width: parent.width - x - (entry.index < 5 ? 16 : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData.label
                    elide: Text.ElideRight
                    textStyle: TilloraTheme.LabelMedium
                    color: entry.modelData.mode === "current" ? TilloraTheme.primary : TilloraTheme.text
                    font.weight: entry.modelData.mode === "current" ? Font.Bold : Font.Normal
                }
                AppIcon {
                    visible: entry.index < 5
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: "forward"
                    size: 14
                    color: TilloraTheme.textFaint
                }
            }
        }
    }

    // ---- step 1
    Panel {
        width: parent.width
        objectName: "wizardStep1"
        visible: !view.state.dashboard && view.step === 1
        title: L10n.t("Thiết lập hồ sơ kê khai thuế lần đầu")
        Item {
            height: 56
            AppIcon { name: "document"; size: 56; color: TilloraTheme.primary; anchors.horizontalCenter: parent.horizontalCenter }
        }
        AppText {
            text: L10n.t("Chào mừng bạn đến với tính năng Thuế & Kế toán!")
            textStyle: TilloraTheme.TitleMedium
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        AppText {
            text: L10n.t("Hệ thống sẽ hướng dẫn bạn thiết lập hồ sơ kê khai thuế, tự động gán thuế suất mặc định và hỗ trợ xuất biểu mẫu kê khai theo quy định mới nhất.")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            muted: true
        }
        Item {
            height: startButton.implicitHeight
            AppButton {
                id: startButton
                objectName: "wizardStart"
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.t("Bắt đầu thiết lập →")
                onClicked: view.state.startWizard()
            }
        }
    }

    // ---- step 2
    Panel {
        width: parent.width
        objectName: "wizardStep2"
        visible: !view.state.dashboard && view.step === 2
        title: L10n.t("Thông tin đăng ký kinh doanh")
        AppTextField {
            objectName: "taxCode"
            label: L10n.t("Mã số thuế (MST) (bỏ qua nếu chưa có)")
            text: view.tax.taxCode
            onTextChanged: view.state.setTaxField("taxCode", text)
        }
        AppTextField {
            objectName: "businessName"
            label: L10n.t("Tên Hộ kinh doanh *")
            text: view.tax.businessName
            onTextChanged: view.state.setTaxField("businessName", text)
        }
        AppTextField {
            objectName: "transitionDate"
            label: L10n.t("Ngày chuyển sang phương pháp kê khai *")
            placeholderText: "YYYY-MM-DD"
            text: view.tax.transitionDate
            onTextChanged: view.state.setTaxField("transitionDate", text)
        }
    }

    // ---- step 3
    Panel {
        width: parent.width
        objectName: "wizardStep3"
        visible: !view.state.dashboard && view.step === 3
        title: L10n.t("Chi nhánh & Địa điểm kinh doanh")
        AppText {
            text: L10n.t("Nhập mã địa điểm kinh doanh (MST 13 số nếu có) và chọn trụ sở chính:")
            wrapMode: Text.Wrap
        }
        Repeater {
            model: view.state.locations
            delegate: AppCard {
                id: location
                required property var modelData
                required property int index
                objectName: "location_" + index
                implicitHeight: locationColumn.implicitHeight + 2 * padding
                Column {
                    id: locationColumn
                    x: location.padding
                    y: location.padding
                    width: location.width - 2 * location.padding
                    spacing: TilloraTheme.spacingS
                    AppText { width: parent.width; text: location.modelData.name; font.weight: Font.Bold; wrapMode: Text.Wrap }
                    AppTextField {
                        objectName: "locationCode_" + location.index
                        width: parent.width
                        placeholderText: L10n.t("Mã địa điểm kinh doanh...")
                        text: location.modelData.address
                        onTextChanged: view.state.setLocationAddress(location.index, text)
                    }
                    AcctCheck {
                        objectName: "headquarters_" + location.index
                        width: parent.width
                        round: true
                        text: L10n.t("Đặt làm trụ sở chính")
                        checked: location.modelData.headquarters
                        onClicked: view.state.chooseHeadquarters(location.index)
                    }
                }
            }
        }
    }

    // ---- step 4
    Panel {
        width: parent.width
        objectName: "wizardStep4"
        visible: !view.state.dashboard && view.step === 4
        title: L10n.t("Phân loại nhóm doanh thu kinh doanh")
        AppText {
            text: L10n.t("Lựa chọn quy mô doanh thu ước tính để kích hoạt biểu mẫu biểu thuế tương ứng:")
            wrapMode: Text.Wrap
        }
        Repeater {
            model: view.state.revenueCards
            delegate: Rectangle {
                id: card
                required property var modelData
                objectName: "revenueGroup_" + modelData.id
                implicitHeight: cardColumn.implicitHeight + 2 * TilloraTheme.spacingM
                radius: TilloraTheme.cardRadius
                color: card.modelData.selected ? TilloraTheme.primaryContainer : TilloraTheme.surface
                border.width: card.modelData.selected ? 2 : 1
                border.color: card.modelData.selected ? TilloraTheme.primary : TilloraTheme.cardBorder
                Column {
                    id: cardColumn
                    x: TilloraTheme.spacingM
                    y: TilloraTheme.spacingM
                    width: card.width - 2 * TilloraTheme.spacingM
                    spacing: TilloraTheme.spacingXs
                    AppText {
                        width: parent.width
                        text: card.modelData.title
                        font.weight: Font.Bold
                        color: card.modelData.selected ? TilloraTheme.primary : TilloraTheme.text
                        wrapMode: Text.Wrap
                    }
                    AppText { width: parent.width; text: card.modelData.text; muted: true; wrapMode: Text.Wrap }
                }
                TapHandler { onTapped: view.state.chooseRevenueGroup(card.modelData.id) }
            }
        }
    }

    // ---- step 5
    Panel {
        width: parent.width
        objectName: "wizardStep5"
        visible: !view.state.dashboard && view.step === 5
        title: L10n.t("Phạm vi & Tỷ lệ thuế suất")
        AppText {
            text: L10n.t("Chọn phạm vi áp dụng thuế cho các mặt hàng trong thực đơn:")
            wrapMode: Text.Wrap
        }
        StaffChoiceBox {
            objectName: "productScope"
            rows: view.state.scopeChoices
            currentIndex: view.state.scopeIndex
            displayText: currentIndex < 0 ? view.state.productScope : currentText
            onChosen: (key) => view.state.chooseScope(key)
        }
        AppText {
            visible: view.state.productScope !== "all"
            text: L10n.t("Chọn danh mục hàng hóa áp dụng:")
        }
        Flow {
            visible: view.state.productScope !== "all"
            spacing: TilloraTheme.spacingS
            Repeater {
                model: view.state.categoryChips
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    objectName: "category_" + modelData.id
                    width: chipText.implicitWidth + 2 * TilloraTheme.spacingM
                    height: TilloraTheme.chipHeight
                    radius: height / 2
                    color: chip.modelData.selected ? TilloraTheme.primaryContainer : TilloraTheme.surface
                    border.width: 1
                    border.color: chip.modelData.selected ? TilloraTheme.primary : TilloraTheme.cardBorder
                    AppText {
                        id: chipText
                        anchors.centerIn: parent
                        text: chip.modelData.label
                        color: chip.modelData.selected ? TilloraTheme.primary : TilloraTheme.text
                    }
                    TapHandler { onTapped: view.state.toggleCategory(chip.modelData.id) }
                }
            }
        }
        AcctCheck {
            objectName: "confirmNoTax"
            visible: view.state.productScope !== "all"
            text: L10n.t("Tôi xác nhận các hàng hóa khác không thuộc đối tượng chịu thuế")
            checked: view.state.confirmNoTax
            onToggled: view.state.setConfirmNoTax(checked)
        }
        AppText {
            text: L10n.t("Tỷ lệ thuế suất tính theo doanh thu (%) của từng nhóm ngành:")
            wrapMode: Text.Wrap
        }
        RowLayout {
            AppText { Layout.fillWidth: true; text: L10n.t("Nhóm ngành"); font.weight: Font.Bold }
            AppText { Layout.preferredWidth: 110; horizontalAlignment: Text.AlignRight; text: L10n.t("GTGT (%)"); font.weight: Font.Bold }
            AppText { Layout.preferredWidth: 110; horizontalAlignment: Text.AlignRight; text: L10n.t("TNCN (%)"); font.weight: Font.Bold }
        }
        Repeater {
            model: view.state.rateRows
            delegate: RowLayout {
                id: rate
                required property var modelData
                required property int index
                AppText { Layout.fillWidth: true; text: rate.modelData.name; wrapMode: Text.Wrap }
                AppTextField {
                    objectName: "vat_" + rate.index
                    Layout.preferredWidth: 110
                    input.horizontalAlignment: TextInput.AlignRight
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: rate.modelData.vat
                    errorText: view.state.rateValid(text) ? "" : "!"
                    onTextChanged: view.state.setRate(rate.index, "vat", text)
                }
                AppTextField {
                    objectName: "pit_" + rate.index
                    Layout.preferredWidth: 110
                    input.horizontalAlignment: TextInput.AlignRight
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: rate.modelData.pit
                    errorText: view.state.rateValid(text) ? "" : "!"
                    onTextChanged: view.state.setRate(rate.index, "pit", text)
                }
            }
        }
    }

    // ---- step 6
    Panel {
        width: parent.width
        objectName: "wizardStep6"
        visible: !view.state.dashboard && view.step === 6
        title: L10n.t("Xác nhận thông tin hồ sơ")
        AppText {
            objectName: "taxNotice"
            width: parent.width
            visible: text !== ""
            text: view.state.taxNotice
            color: TilloraTheme.error
            wrapMode: Text.WordWrap
        }
        Rectangle {
            implicitHeight: confirmColumn.implicitHeight + 2 * TilloraTheme.spacingM
            radius: TilloraTheme.cardRadius
            color: TilloraTheme.pageBackground
            Column {
                id: confirmColumn
                x: TilloraTheme.spacingM
                y: TilloraTheme.spacingM
                width: parent.width - 2 * TilloraTheme.spacingM
                spacing: TilloraTheme.spacingXs
                Repeater {
                    model: view.state.confirmRows
                    delegate: AcctConfirmRow {
                        required property var modelData
                        width: confirmColumn.width
                        label: modelData.label
                        value: modelData.value
                    }
                }
            }
        }
        AcctCheck {
            objectName: "confirmFinal"
            text: L10n.t("Tôi cam đoan thông tin khai trên là đúng sự thật và chịu hoàn toàn trách nhiệm.")
            checked: view.state.confirmFinal
            onToggled: view.state.setConfirmFinal(checked)
        }
    }

    // ---- navigation under steps 2 to 6
    Item {
        width: parent.width
        visible: !view.state.dashboard && view.step >= 2 && view.step <= 6
        height: nextButton.implicitHeight
        AppButton {
            objectName: "wizardBack"
            kind: AppButton.Outlined
            text: L10n.t("Quay lại")
            onClicked: view.state.backStep()
        }
        AppButton {
            id: nextButton
            objectName: view.step === 6 ? "wizardFinish" : "wizardNext"
            anchors.right: parent.right
            text: view.step === 6 ? L10n.t("Hoàn thành & Kích hoạt") : L10n.t("Tiếp tục")
            enabled: view.step !== 6 || view.state.canFinish
            busy: view.step === 6 && view.state.saving
            onClicked: view.step === 6 ? view.state.finishWizard() : view.state.nextStep()
        }
    }

    // ---- the summary
    Panel {
        width: parent.width
        objectName: "taxDashboard"
        visible: view.state.dashboard
        title: L10n.t("Hồ sơ khai thuế Hộ kinh doanh")
        trailing: AppButton {
            objectName: "reopenWizard"
            kind: AppButton.Outlined
            text: L10n.t("Cập nhật hồ sơ")
            onClicked: view.state.reopenWizard()
        }
        Repeater {
            model: view.state.dashboardRows
            delegate: AcctConfirmRow {
                required property var modelData
                label: modelData.label
                value: modelData.value
            }
        }
    }
    Panel {
        width: parent.width
        visible: view.state.dashboard
        title: L10n.t("Địa điểm kinh doanh liên kết")
        Repeater {
            model: view.state.dashboardLocations
            delegate: Item {
                id: place
                required property var modelData
                implicitHeight: placeColumn.implicitHeight + TilloraTheme.spacingS
                Column {
                    id: placeColumn
                    width: parent.width - hqChip.width - TilloraTheme.spacingM
                    AppText { width: parent.width; text: place.modelData.name; font.weight: Font.Bold; wrapMode: Text.Wrap }
                    AppText { width: parent.width; text: place.modelData.code; muted: true; wrapMode: Text.Wrap }
                }
                AppChip {
                    id: hqChip
                    visible: place.modelData.headquarters
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.t("Trụ sở chính")
                    tone: AppChip.Accent
                }
            }
        }
    }
    Panel {
        width: parent.width
        visible: view.state.dashboard
        title: L10n.t("Tỷ lệ thuế suất áp dụng")
        RowLayout {
            AppText { Layout.fillWidth: true; text: L10n.t("Nhóm ngành"); font.weight: Font.Bold }
            AppText { Layout.preferredWidth: 90; horizontalAlignment: Text.AlignRight; text: L10n.t("GTGT"); font.weight: Font.Bold }
            AppText { Layout.preferredWidth: 90; horizontalAlignment: Text.AlignRight; text: L10n.t("TNCN"); font.weight: Font.Bold }
        }
        Repeater {
            model: view.state.dashboardRates
            delegate: RowLayout {
                id: shownRate
                required property var modelData
                AppText { Layout.fillWidth: true; text: shownRate.modelData.name; wrapMode: Text.Wrap }
                AppText { Layout.preferredWidth: 90; horizontalAlignment: Text.AlignRight; text: shownRate.modelData.vat }
                AppText { Layout.preferredWidth: 90; horizontalAlignment: Text.AlignRight; text: shownRate.modelData.pit }
            }
        }
    }
}
