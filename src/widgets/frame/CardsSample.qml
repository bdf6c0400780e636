pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets.Frame

// The gallery's KPI cards and inline messages (scripts/shot frame/cards). Sample texts are not user
// texts and are not translated.
Rectangle {
    id: sample
    objectName: "cardsSample"
    color: TilloraTheme.pageBackground

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: TilloraTheme.spacingXl
        spacing: TilloraTheme.spacingL

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: false
            spacing: TilloraTheme.spacingL
            KpiCard { Layout.fillWidth: true; Layout.fillHeight: true; label: "Doanh thu hôm nay"; value: "12.650.000đ" }
            KpiCard { Layout.fillWidth: true; Layout.fillHeight: true; label: "Số hóa đơn"; value: "86" }
            KpiCard { Layout.fillWidth: true; Layout.fillHeight: true; label: "Lãi gộp so với hôm qua"; value: "+18,4 %"; accent: TilloraTheme.activeGreenText }
            KpiCard { Layout.fillWidth: true; Layout.fillHeight: true; label: "Hủy món"; value: "-3"; accent: TilloraTheme.errorBright }
            KpiCard { Layout.fillWidth: true; Layout.fillHeight: true; label: "Công nợ nhà cung cấp quá hạn trên ba mươi ngày"; value: "—"; accent: TilloraTheme.textFaint }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: TilloraTheme.spacingL
            Panel {
                Layout.fillWidth: true
                Layout.fillHeight: true
                title: "Lỗi tải, có nút thử lại"
                InlineMessage {
                    height: 160
                    text: "Không tải được báo cáo doanh thu. Kiểm tra mạng/WiFi rồi thử lại."
                    error: true
                    retryable: true
                }
            }
            Panel {
                Layout.fillWidth: true
                Layout.fillHeight: true
                title: "Thông báo, không có nút"
                InlineMessage {
                    height: 160
                    text: "Chưa có chi phí nào trong tháng này."
                }
            }
        }
    }
}
