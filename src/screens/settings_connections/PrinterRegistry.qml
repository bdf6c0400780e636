pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings
import Tillora.Screens.SettingsConnections

// "Danh mục in": the store's printers and print routes, the LAN guide, one card per row this user may
// see, and the sync, add and save buttons. Nothing reaches the server before "Lưu danh mục in".
Panel {
    id: registry
    objectName: "printerRegistry"
    required property ConnectionsPanelState state
    property bool guideOpen: false

    title: L10n.t("Danh mục in")

    AppText {
        width: parent.width
        text: L10n.t("Chọn đúng tên máy in thật từ hệ điều hành, đặt nhãn hiển thị và tuyến nhận job in.")
        muted: true
        wrapMode: Text.Wrap
    }

    Rectangle {
        objectName: "printerGuide"
        width: parent.width
        height: guide.implicitHeight + 2 * TilloraTheme.spacingM
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.pageBackground
        Column {
            id: guide
            x: TilloraTheme.spacingM
            y: TilloraTheme.spacingM
            width: parent.width - 2 * TilloraTheme.spacingM
            spacing: TilloraTheme.spacingS
            MouseArea {
                objectName: "printerGuideToggle"
                width: parent.width
                height: guideTitle.implicitHeight
                onClicked: registry.guideOpen = !registry.guideOpen
                AppText {
                    id: guideTitle
                    width: parent.width
                    text: (registry.guideOpen ? "▾ " : "▸ ") + L10n.t("Hướng dẫn cấu hình in trực tiếp qua LAN")
                          + " (" + L10n.t("Không dùng KDS") + ")"
                    color: TilloraTheme.stateTeal
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                }
            }
            Column {
                visible: registry.guideOpen
                width: parent.width
                spacing: TilloraTheme.spacingS
                AppText {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: L10n.t("Mô hình này giúp máy POS quầy và iPad tự động gửi lệnh in trực tiếp đến máy in bếp/bar qua mạng LAN nội bộ, phù hợp khi quán chưa trang bị màn hình KDS. Hãy làm theo các bước sau:")
                }
                Repeater {
                    model: [
                        [L10n.t("Kết nối phần cứng"), L10n.t("Cắm máy in bếp/bar vào switch hoặc router bằng dây mạng LAN. Đảm bảo thiết bị POS ở quầy và iPad cũng kết nối cùng mạng LAN (chung Wi-Fi/mạng nội bộ) đó.")],
                        [L10n.t("Xác định địa chỉ IP của máy in"), L10n.t("In phiếu tự kiểm tra (Self-Test) bằng cách tắt nguồn máy in, nhấn giữ nút FEED rồi bật nguồn lại, thả tay sau 3 giây. Ghi lại địa chỉ IP tĩnh hiển thị trên phiếu (ví dụ: 192.168.1.50).\nLưu ý: Hãy đặt IP tĩnh (Static IP) hoặc gán IP cố định trong Router cho máy in để tránh bị thay đổi IP khi khởi động lại.")],
                        [L10n.t("Cấu hình trong hệ thống ERP/POS (Tại đây)"), L10n.t("Bấm nút [+ Thêm danh mục in] ở bên dưới:\n• Chọn kết nối: Network Printer (LAN/IP).\n• Nhập IP máy in bếp/bar vào cột IP máy in (LAN) (VD: 192.168.1.50).\n• Nhập Port (mặc định là 9100).\n• Chọn Định dạng in tương ứng (VD: Phiếu bếp/bar (Kitchen ticket) cho bếp, Tem ly (Cup label) cho tem nhãn...).")],
                        [L10n.t("Phân quyền in & Kích hoạt"), L10n.t("• Tích chọn ô Đang sử dụng và Tự động in trên dòng máy in vừa thêm.\n• Trong Thực đơn FnB, gán đúng Station cho từng món ăn (chọn Bếp hoặc Bar). Hệ thống sẽ tự động gửi món đến máy in tương ứng khi nhận đơn từ iPad hoặc POS quầy.\n• Bấm nút [Lưu danh mục in] để hoàn tất cấu hình.")]
                    ]
                    delegate: Row {
                        id: step
                        required property var modelData
                        required property int index
                        width: parent.width
                        spacing: TilloraTheme.spacingS
                        Rectangle {
                            width: 24
                            height: 24
                            radius: 12
                            color: Qt.rgba(TilloraTheme.stateTeal.r, TilloraTheme.stateTeal.g, TilloraTheme.stateTeal.b, 0.14)
                            AppText {
                                anchors.centerIn: parent
                                text: step.index + 1
                                color: TilloraTheme.stateTeal
                                font.weight: Font.Bold
                            }
                        }
                        Column {
                            width: step.width - 24 - step.spacing
                            AppText {
                                width: parent.width
                                text: step.modelData[0]
                                font.weight: Font.Bold
                                wrapMode: Text.Wrap
                            }
                            AppText {
                                width: parent.width
                                text: step.modelData[1]
                                muted: true
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
        }
    }

    AppText {
        objectName: "printerRegistryEmpty"
        visible: registry.state.printersEmpty
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        muted: true
        text: L10n.t("Chưa có máy in nào. Bấm ") + "\"+ " + L10n.t("Thêm danh mục in") + "\"" + L10n.t(" bên dưới để thêm.")
    }

    Column {
        id: cards
        width: parent.width
        spacing: TilloraTheme.spacingS
        Repeater {
            model: registry.state.printerCards
            delegate: PrinterEditor {
                width: cards.width
                state: registry.state
            }
        }
    }

    Flow {
        width: parent.width
        spacing: TilloraTheme.spacingS
        AppButton {
            objectName: "printerSync"
            kind: AppButton.Outlined
            iconName: "refresh"
            busy: registry.state.syncingPrinters
            enabled: !registry.state.syncingPrinters
            text: L10n.t("Đồng bộ máy in hệ điều hành")
            onClicked: registry.state.syncSystemPrinters()
        }
        AppButton {
            objectName: "printerAdd"
            visible: registry.state.canManagePrinters
            kind: AppButton.Outlined
            iconName: "add"
            text: L10n.t("Thêm danh mục in")
            onClicked: registry.state.addPrinter()
        }
        AppButton {
            objectName: "printerSave"
            iconName: "check"
            busy: registry.state.savingPrinters
            enabled: !registry.state.savingPrinters
            text: L10n.t("Lưu danh mục in")
            onClicked: registry.state.savePrinters()
        }
    }
}
