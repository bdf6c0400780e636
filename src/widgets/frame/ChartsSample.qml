pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets.Frame

// The gallery's management panels with charts (scripts/shot frame/charts). Sample texts are not user
// texts and are not translated.
Rectangle {
    id: sample
    objectName: "chartsSample"
    color: TilloraTheme.pageBackground
    property int range: 0

    GridLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: TilloraTheme.spacingXl
        columns: 2
        columnSpacing: TilloraTheme.spacingL
        rowSpacing: TilloraTheme.spacingL

        Panel {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            title: "Doanh thu 7 ngày"
            trailing: SegmentedTabs {
                labels: ["Ngày", "Tuần", "Tháng"]
                selectedIndex: sample.range
                onIndexTapped: (index) => sample.range = index
            }
            VerticalBarChart {
                emptyText: "Chưa có doanh thu"
                barData: [
                    { value: 4.2, valueLabel: "4,2M", label: "T2", tooltip: "Thứ Hai: 4.200.000đ" },
                    { value: 5.1, valueLabel: "5,1M", label: "T3", tooltip: "Thứ Ba: 5.100.000đ" },
                    { value: 0, valueLabel: "", label: "T4", tooltip: "Thứ Tư: nghỉ" },
                    { value: 6.8, valueLabel: "6,8M", label: "T5", tooltip: "Thứ Năm: 6.800.000đ" },
                    { value: 9.4, valueLabel: "9,4M", label: "T6", tooltip: "Thứ Sáu: 9.400.000đ" },
                    { value: 12.6, valueLabel: "12,6M", label: "T7", tooltip: "Thứ Bảy: 12.600.000đ" },
                    { value: 11.2, valueLabel: "11,2M", label: "CN", tooltip: "Chủ Nhật: 11.200.000đ" }
                ]
            }
        }
        Panel {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            title: "Theo giờ (chưa có dữ liệu)"
            VerticalBarChart {
                emptyText: "Chưa có đơn nào trong hôm nay"
                barData: [
                    { value: 0, valueLabel: "", label: "8h", tooltip: "" },
                    { value: 0, valueLabel: "", label: "9h", tooltip: "" }
                ]
            }
        }
        Panel {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            title: "Phương thức thanh toán"
            Column {
                spacing: TilloraTheme.spacingS
                StatBarRow { width: parent.width; label: "Tiền mặt"; value: 18.4; maximum: 32; valueText: "18.400.000đ" }
                StatBarRow { width: parent.width; label: "Chuyển khoản"; value: 9.6; maximum: 32; valueText: "9.600.000đ"; barColor: TilloraTheme.liveGreen }
                StatBarRow { width: parent.width; label: "Thẻ"; value: 4; maximum: 32; valueText: "4.000.000đ"; barColor: FrameRules.rankColor(3) }
                StatBarRow { width: parent.width; label: "Ví MoMo"; value: 0; maximum: 32; valueText: "0đ"; muted: true }
                StatBarRow { width: parent.width; label: "Vượt mức"; value: 0; maximum: 0; fraction: 1.4; valueText: "140 %" }
            }
        }
        Panel {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            title: "Món bán chạy"
            Column {
                spacing: TilloraTheme.spacingS
                Repeater {
                    model: ["Cà phê sữa đá", "Bánh mì thịt nướng", "Trà đào cam sả", "Phở bò tái", "Cơm tấm sườn"]
                    RowLayout {
                        id: top
                        required property int index
                        required property string modelData
                        width: parent.width
                        spacing: TilloraTheme.spacingM
                        RankBadge { rank: top.index + 1 }
                        Text {
                            Layout.fillWidth: true
                            text: top.modelData
                            font.family: TilloraTheme.fontFamily
                            font.pixelSize: TilloraTheme.denseTextSize
                            color: TilloraTheme.text
                            elide: Text.ElideRight
                        }
                        Text {
                            text: (48 - top.index * 7) + " ly"
                            font.family: TilloraTheme.fontFamily
                            font.pixelSize: TilloraTheme.denseTextSize
                            color: TilloraTheme.textMuted
                        }
                    }
                }
            }
        }
    }
}
