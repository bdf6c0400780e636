pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Contacts

// The filter sections of the contacts list, for the sidebar and the narrow layout's sheet: the type
// chips with their counts, the date groups (shown, not filtering), the total-spent and points ranges
// (filtering at once), the debt ranges (not available) and the status chips.
Column {
    id: filters
    required property ContactsScreenState state
    spacing: TilloraTheme.spacingM

    component Heading: AppText {
        textStyle: TilloraTheme.LabelLarge
        font.weight: Font.Bold
    }
    component Divider: Rectangle {
        height: 1
        color: TilloraTheme.cardBorder
    }
    component ChoiceChip: AppChip {
        id: choice
        property string key
        property bool selected: false
        signal chosen(string key)
        tone: selected ? AppChip.Accent : AppChip.Neutral
        implicitHeight: TilloraTheme.touchTarget
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: choice.chosen(choice.key)
        }
    }
    component RangeRow: Row {
        id: range
        property string fromKey
        property string toKey
        property string fromText
        property string toText
        property bool usable: true
        signal edited(string key, string text)
        spacing: TilloraTheme.spacingS
        AppTextField {
            objectName: range.fromKey
            width: (range.width - range.spacing) / 2
            label: L10n.t("Từ")
            placeholderText: L10n.t("Nhập giá trị")
            enabled: range.usable
            inputMethodHints: Qt.ImhDigitsOnly
            text: range.fromText
            onTextChanged: if (range.usable) range.edited(range.fromKey, text)
        }
        AppTextField {
            objectName: range.toKey
            width: (range.width - range.spacing) / 2
            label: L10n.t("Tới")
            placeholderText: L10n.t("Nhập giá trị")
            enabled: range.usable
            inputMethodHints: Qt.ImhDigitsOnly
            text: range.toText
            onTextChanged: if (range.usable) range.edited(range.toKey, text)
        }
    }

    Heading { text: L10n.t("Loại đối tác") }
    Flow {
        width: filters.width
        spacing: TilloraTheme.spacingS
        Repeater {
            model: filters.state.typeChips
            delegate: ChoiceChip {
                required property var modelData
                objectName: "typeChip_" + modelData.key
                key: modelData.key
                text: modelData.label
                selected: modelData.selected
                onChosen: (k) => filters.state.chooseType(k)
            }
        }
    }
    Divider { width: filters.width }
    Repeater {
        model: [L10n.t("Ngày tạo"), L10n.t("Sinh nhật"), L10n.t("Ngày giao dịch cuối")]
        delegate: Column {
            required property string modelData
            width: filters.width
            spacing: TilloraTheme.spacingXs
            Heading { text: parent.modelData }
            AppText { text: "● " + L10n.t("Toàn thời gian") }
            AppText { text: "○ " + L10n.t("Tùy chỉnh"); muted: true }
        }
    }
    Divider { width: filters.width }
    Heading { text: L10n.t("Tổng bán") }
    RangeRow { width: filters.width; fromKey: "spentFrom"; toKey: "spentTo"; fromText: filters.state.spentFrom; toText: filters.state.spentTo; onEdited: (key, text) => filters.state.setRange(key, text) }
    Heading { text: L10n.t("Nợ hiện tại") }
    RangeRow { width: filters.width; fromKey: "debtFrom"; toKey: "debtTo"; usable: false; onEdited: (key, text) => filters.state.setRange(key, text) }
    Heading { text: L10n.t("Số ngày nợ") }
    RangeRow { width: filters.width; fromKey: "debtDaysFrom"; toKey: "debtDaysTo"; usable: false; onEdited: (key, text) => filters.state.setRange(key, text) }
    Heading { text: L10n.t("Điểm hiện tại") }
    RangeRow { width: filters.width; fromKey: "pointsFrom"; toKey: "pointsTo"; fromText: filters.state.pointsFrom; toText: filters.state.pointsTo; onEdited: (key, text) => filters.state.setRange(key, text) }
    Divider { width: filters.width }
    Heading { text: L10n.t("Trạng thái") }
    Flow {
        width: filters.width
        spacing: TilloraTheme.spacingS
        Repeater {
            model: filters.state.statusChips
            delegate: ChoiceChip {
                required property var modelData
                objectName: "statusChip_" + modelData.key
                key: modelData.key
                text: modelData.label
                selected: modelData.selected
                onChosen: (k) => filters.state.chooseStatus(k)
            }
        }
    }
}
