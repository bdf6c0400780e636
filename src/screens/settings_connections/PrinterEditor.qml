pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsConnections

// One printer card of the registry: its header (title, live status, test print, removal) and, when
// expanded, the fields of its row. Lists and switches change the row at once; the texts are typed.
Rectangle {
    id: card
    required property ConnectionsPanelState state
    required property int row
    required property string title
    required property bool expanded
    required property string pillText
    required property string pillColor
    required property bool canTest
    required property bool testing
    required property string liveLine
    required property string idText
    required property string systemName
    required property string ip
    required property string port
    required property string label
    required property string location
    required property string connection
    required property string output
    required property var outputOptions
    required property bool showStations
    required property var stationChips
    required property string paper
    required property string primaryDevice
    required property var deviceOptions
    required property string priority
    required property var priorityOptions
    required property string charset
    required property bool driverMode
    required property string driverFont
    required property var fontOptions
    required property bool active
    required property bool autoPrint
    required property bool cashDrawer
    required property bool openDrawer

    objectName: "printerCard" + row
    implicitHeight: body.implicitHeight
    radius: TilloraTheme.cardRadius
    color: TilloraTheme.surface
    border.width: 1
    border.color: TilloraTheme.cardBorder

    function indexOf(rows, key) {
        for (let i = 0; i < rows.length; ++i)
            if (rows[i].key === key)
                return i
        return -1
    }
    function setText(field, text) { card.state.setPrinterText(card.row, field, text) }
    function setValue(key, value) { card.state.setPrinterValue(card.row, key, value) }
    readonly property bool wide: width > 700
    readonly property bool mid: width > 500

    Column {
        id: body
        width: parent.width
        spacing: TilloraTheme.spacingS

        Rectangle {
            width: parent.width
            height: header.implicitHeight + 2 * TilloraTheme.spacingS
            radius: TilloraTheme.cardRadius
            color: TilloraTheme.pageBackground
            Row {
                id: header
                x: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 2 * TilloraTheme.spacingM
                spacing: TilloraTheme.spacingS
                MouseArea {
                    objectName: "printerHeader" + card.row
                    width: header.width - actions.width - header.spacing
                    height: actions.height
                    onClicked: card.state.togglePrinter(card.row)
                    AppIcon {
                        id: arrow
                        anchors.verticalCenter: parent.verticalCenter
                        name: "dropDown"
                        size: 18
                        rotation: card.expanded ? 0 : -90
                        color: TilloraTheme.textMuted
                    }
                    AppText {
                        objectName: "printerTitle" + card.row
                        anchors.left: arrow.right
                        anchors.leftMargin: TilloraTheme.spacingS
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.title
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }
                }
                Row {
                    id: actions
                    spacing: TilloraTheme.spacingS
                    ConnPill {
                        objectName: "printerPill" + card.row
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.pillText
                        tone: card.pillColor
                    }
                    AppButton {
                        objectName: "printerTest" + card.row
                        visible: card.canTest
                        kind: AppButton.Plain
                        iconName: "print"
                        busy: card.testing
                        enabled: !card.testing
                        text: L10n.t("In thử")
                        onClicked: card.state.testPrinter(card.row)
                    }
                    AppButton {
                        objectName: "printerRemove" + card.row
                        kind: AppButton.Plain
                        danger: true
                        iconName: "close"
                        text: L10n.t("Xóa dòng")
                        onClicked: card.state.removePrinter(card.row)
                    }
                }
            }
        }

        Column {
            objectName: "printerFields" + card.row
            visible: card.expanded
            x: TilloraTheme.spacingM
            width: parent.width - 2 * TilloraTheme.spacingM
            spacing: TilloraTheme.spacingS
            bottomPadding: TilloraTheme.spacingM

            AppText {
                visible: card.liveLine !== ""
                width: parent.width
                text: card.liveLine
                muted: true
                textStyle: TilloraTheme.BodySmall
                elide: Text.ElideRight
            }
            Grid {
                width: parent.width
                columns: card.wide ? 3 : 1
                columnSpacing: TilloraTheme.spacingS
                rowSpacing: TilloraTheme.spacingS
                readonly property real cell: card.wide ? (width - 2 * columnSpacing) / 3 : width
                AppTextField {
                    objectName: "printerId" + card.row
                    width: parent.cell
                    label: L10n.t("Trạm/Tuyến in (ID)")
                    placeholderText: "VD: kitchen, bar, bill"
                    text: card.idText
                    onTextChanged: card.setText("id", text)
                }
                PrinterField {
                    width: parent.cell
                    caption: L10n.t("Kết nối")
                    StaffChoiceBox {
                        objectName: "printerConnection" + card.row
                        width: parent.width
                        rows: [{ key: "browser", label: L10n.t("Trình duyệt (Browser)") },
                               { key: "lan", label: "Network Printer (LAN/IP)" },
                               { key: "system", label: L10n.t("Máy in hệ điều hành (OS)") }]
                        currentIndex: card.indexOf(rows, card.connection)
                        onChosen: (key) => card.setValue("connection", key)
                    }
                }
                PrinterField {
                    width: parent.cell
                    caption: L10n.t("Định dạng in")
                    StaffChoiceBox {
                        objectName: "printerOutput" + card.row
                        width: parent.width
                        rows: card.outputOptions
                        currentIndex: card.indexOf(rows, card.output)
                        onChosen: (key) => card.setValue("output", key)
                    }
                }
            }
            Row {
                visible: card.connection === "system"
                width: parent.width
                spacing: TilloraTheme.spacingS
                AppTextField {
                    id: systemNameField
                    objectName: "printerSystemName" + card.row
                    width: parent.width - discover.width - parent.spacing
                    label: L10n.t("Máy in hệ điều hành (OS)")
                    placeholderText: L10n.t("Bấm mũi tên để máy tự dò máy in đang cắm")
                    text: card.systemName
                    onTextChanged: card.setText("systemName", text)
                }
                Item {
                    id: discover
                    width: TilloraTheme.iconButtonSize
                    height: TilloraTheme.iconButtonSize
                    y: systemNameField.height - height
                    AppSpinner {
                        anchors.centerIn: parent
                        visible: card.state.syncingPrinters
                        size: 18
                    }
                    AppIconButton {
                        objectName: "printerDiscover" + card.row
                        anchors.fill: parent
                        visible: !card.state.syncingPrinters
                        iconName: "dropDown"
                        iconColor: TilloraTheme.stateTeal
                        toolTip: L10n.t("Dò máy in đang kết nối")
                        onClicked: card.state.discoverPrinter(card.row)
                    }
                }
            }
            Grid {
                visible: card.connection === "lan"
                width: parent.width
                columns: card.mid ? 2 : 1
                columnSpacing: TilloraTheme.spacingS
                rowSpacing: TilloraTheme.spacingS
                AppTextField {
                    objectName: "printerIp" + card.row
                    width: card.mid ? (parent.width - parent.columnSpacing) * 2 / 3 : parent.width
                    label: L10n.t("IP máy in (LAN)")
                    placeholderText: "VD: 192.168.1.50"
                    text: card.ip
                    onTextChanged: card.setText("ip", text)
                }
                AppTextField {
                    objectName: "printerPort" + card.row
                    width: card.mid ? (parent.width - parent.columnSpacing) / 3 : parent.width
                    label: "Port"
                    placeholderText: "9100"
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: card.port
                    onTextChanged: card.setText("port", text)
                }
            }
            Grid {
                width: parent.width
                columns: card.mid ? 2 : 1
                columnSpacing: TilloraTheme.spacingS
                rowSpacing: TilloraTheme.spacingS
                readonly property real cell: card.mid ? (width - columnSpacing) / 2 : width
                AppTextField {
                    objectName: "printerLabel" + card.row
                    width: parent.cell
                    label: L10n.t("Nhãn sau tên")
                    placeholderText: L10n.t("VD: Bếp, Bar, Bill")
                    text: card.label
                    onTextChanged: card.setText("label", text)
                }
                AppTextField {
                    objectName: "printerLocation" + card.row
                    width: parent.cell
                    label: L10n.t("Vị trí")
                    placeholderText: L10n.t("VD: Quầy, Bếp nóng, Bar")
                    text: card.location
                    onTextChanged: card.setText("location", text)
                }
            }
            PrinterField {
                visible: card.showStations
                width: parent.width
                caption: L10n.t("Trạm chế biến nhận job")
                help: L10n.t("Để trống = dùng tuyến mặc định (Bếp/Bar) như trước.")
                Flow {
                    width: parent.width
                    spacing: TilloraTheme.spacingS
                    Repeater {
                        model: card.stationChips
                        delegate: SettingsChip {
                            required property var modelData
                            text: modelData.label
                            current: modelData.selected
                            onClicked: card.state.togglePrinterStation(card.row, modelData.code)
                        }
                    }
                }
            }
            PrinterField {
                width: parent.width
                caption: L10n.t("Khổ giấy riêng của máy in")
                help: L10n.t("Không đồng bộ sang máy khác")
                StaffChoiceBox {
                    objectName: "printerPaper" + card.row
                    width: parent.width
                    rows: [{ key: "", label: L10n.t("Theo mẫu bill chung") },
                           { key: "K80", label: "K80 (80 mm)" }, { key: "K57", label: "K57 (57/58 mm)" }]
                    currentIndex: card.indexOf(rows, card.paper)
                    onChosen: (key) => card.setValue("paper", key)
                }
            }
            PrinterField {
                width: parent.width
                caption: L10n.t("Máy chủ trì (máy in chính)")
                help: L10n.t("Máy in cắm vào máy nào thì chọn máy đó. Bỏ trống chỉ dùng khi CHẮC CHẮN không có hai máy in trùng tên.")
                StaffChoiceBox {
                    objectName: "printerDevice" + card.row
                    width: parent.width
                    rows: card.deviceOptions
                    currentIndex: card.indexOf(rows, card.primaryDevice)
                    onChosen: (key) => card.setValue("primaryDeviceId", key)
                }
            }
            PrinterField {
                visible: card.connection === "system" || card.connection === "lan"
                width: parent.width
                caption: L10n.t("Thứ tự ưu tiên dự phòng")
                help: L10n.t("Máy in tại chỗ luôn được thử trước")
                StaffChoiceBox {
                    objectName: "printerPriority" + card.row
                    width: parent.width
                    rows: card.priorityOptions
                    currentIndex: card.indexOf(rows, card.priority)
                    onChosen: (key) => card.setValue("priority", key)
                }
            }
            PrinterField {
                visible: card.connection === "system" || card.connection === "lan"
                width: parent.width
                caption: L10n.t("Bảng mã tiếng Việt")
                help: L10n.t("In thử để kiểm tra chữ có dấu")
                StaffChoiceBox {
                    objectName: "printerCharset" + card.row
                    width: parent.width
                    rows: [{ key: "auto", label: L10n.t("Tự động (UTF-8)") }, { key: "utf8", label: "UTF-8" },
                           { key: "cp1258", label: L10n.t("CP1258 (máy in đời cũ)") }, { key: "ascii", label: L10n.t("Bỏ dấu") }]
                    currentIndex: card.indexOf(rows, card.charset)
                    onChosen: (key) => card.setValue("charset", key)
                }
            }
            StaffSwitch {
                objectName: "printerDriverMode" + card.row
                visible: card.connection === "system"
                text: L10n.t("In bill bằng driver Windows (font đẹp, tiếng Việt chuẩn)")
                checked: card.driverMode
                onToggled: card.setValue("renderMode", checked)
            }
            PrinterField {
                visible: card.connection === "system" && card.driverMode
                width: parent.width
                caption: L10n.t("Font in (TrueType — phải cài sẵn trên máy Windows)")
                help: L10n.t("Bấm In thử để xem font trên máy in thật")
                StaffChoiceBox {
                    objectName: "printerFont" + card.row
                    width: parent.width
                    rows: card.fontOptions
                    currentIndex: card.indexOf(rows, card.driverFont)
                    onChosen: (key) => card.setValue("driverFont", key)
                }
            }
            Flow {
                width: parent.width
                spacing: TilloraTheme.spacingL
                StaffSwitch {
                    objectName: "printerActive" + card.row
                    text: L10n.t("Đang sử dụng")
                    checked: card.active
                    onToggled: card.setValue("active", checked)
                }
                StaffSwitch {
                    objectName: "printerAuto" + card.row
                    text: L10n.t("Tự động in")
                    checked: card.autoPrint
                    onToggled: card.setValue("auto", checked)
                }
                StaffSwitch {
                    objectName: "printerCashDrawer" + card.row
                    text: L10n.t("Có két")
                    checked: card.cashDrawer
                    onToggled: card.setValue("cashDrawer", checked)
                }
                StaffSwitch {
                    objectName: "printerOpenDrawer" + card.row
                    text: L10n.t("Mở két khi in")
                    checked: card.openDrawer
                    onToggled: card.setValue("openDrawerOnPrint", checked)
                }
            }
        }
    }
}
