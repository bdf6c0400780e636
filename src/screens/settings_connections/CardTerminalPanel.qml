pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings
import Tillora.Screens.SettingsConnections

// "Máy POS thẻ (quẹt thẻ)": how card payments are taken on the bank's terminal, saved behind a
// manager PIN. The address and port are asked only in the automatic mode; hidden, they are kept.
Panel {
    id: card
    objectName: "cardTerminalPanel"
    required property ConnectionsPanelState state

    title: L10n.t("Máy POS thẻ (quẹt thẻ)")

    AppText {
        objectName: "cardTerminalDescription"
        text: L10n.t("Cấu hình cách máy POS xử lý khi bấm \"Thanh toán thẻ\". \"Tự động\" khi máy chưa cấu nối sẽ tự hạ xuống \"Thủ công\", không bị treo.")
        muted: true
        textStyle: TilloraTheme.BodySmall
        wrapMode: Text.Wrap
    }
    CardTerminalCaption { text: L10n.t("CHẾ ĐỘ HOẠT ĐỘNG") }
    StaffChoiceBox {
        objectName: "cardTerminalMode"
        rows: card.state.ctModeOptions
        currentIndex: card.state.ctModeIndex
        onChosen: (key) => card.state.setCtMode(key)
    }
    Row {
        spacing: 12
        readonly property real cell: (width - 12) / 2
        Column {
            width: parent.cell
            spacing: 4
            CardTerminalCaption { width: parent.width; text: L10n.t("NHÀ CUNG CẤP") }
            AppTextField {
                objectName: "cardTerminalProvider"
                width: parent.width
                placeholderText: "vcb"
                text: card.state.ctProvider
                onTextChanged: card.state.setCtProvider(text)
            }
        }
        Column {
            width: parent.cell
            spacing: 4
            CardTerminalCaption { width: parent.width; text: L10n.t("TÊN MÁY POS THẺ") }
            AppTextField {
                objectName: "cardTerminalName"
                width: parent.width
                placeholderText: "VD: VCB SmartPOS"
                text: card.state.ctTerminalName
                onTextChanged: card.state.setCtTerminalName(text)
            }
        }
    }
    Row {
        objectName: "cardTerminalAddressRow"
        visible: card.state.ctAddressShown
        spacing: 12
        readonly property real cell: (width - 12) / 2
        Column {
            width: parent.cell
            spacing: 4
            CardTerminalCaption { width: parent.width; text: L10n.t("IP MÁY POS THẺ (TETHERING/LAN)") }
            AppTextField {
                objectName: "cardTerminalIp"
                width: parent.width
                placeholderText: L10n.t("VD: 192.168.42.129 hoặc 127.0.0.1")
                text: card.state.ctIp
                onTextChanged: card.state.setCtIp(text)
            }
        }
        Column {
            width: parent.cell
            spacing: 4
            CardTerminalCaption { width: parent.width; text: L10n.t("CỔNG (PORT)") }
            AppTextField {
                objectName: "cardTerminalPort"
                width: parent.width
                placeholderText: "25000"
                inputMethodHints: Qt.ImhDigitsOnly
                text: card.state.ctPort
                onTextChanged: card.state.setCtPort(text)
            }
        }
    }
    StaffSwitch {
        objectName: "cardTerminalAutoPrint"
        text: L10n.t("Tự in bill hệ thống sau khi quẹt thẻ thành công")
        checkable: false
        checked: card.state.ctAutoPrint
        onClicked: card.state.setCtAutoPrint(!card.state.ctAutoPrint)
    }
    AppButton {
        objectName: "cardTerminalSave"
        implicitHeight: Math.max(44, TilloraTheme.buttonMinHeight)
        text: L10n.t("Lưu cấu hình máy POS thẻ")
        iconName: "check"
        busy: card.state.savingCardTerminal
        enabled: !card.state.savingCardTerminal
        onClicked: card.state.saveCardTerminal()
    }
}
