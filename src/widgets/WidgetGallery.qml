pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// Every base control in its states, for screenshots (scripts/shot widgets/gallery). Sample texts are
// not user texts and are not translated.
Rectangle {
    id: gallery
    objectName: "widgetGallery"
    color: TilloraTheme.pageBackground

    component Section: Column {
        property string title
        spacing: TilloraTheme.spacingS
        AppText { text: parent.title; textStyle: TilloraTheme.TitleMedium }
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: TilloraTheme.spacingXl
        contentHeight: sections.implicitHeight
        clip: true

        Column {
            id: sections
            width: parent.width
            spacing: TilloraTheme.spacingXl

            Section {
                title: "AppText"
                Row {
                    spacing: TilloraTheme.spacingL
                    AppText { text: "Headline"; textStyle: TilloraTheme.HeadlineSmall }
                    AppText { text: "Title"; textStyle: TilloraTheme.TitleLarge }
                    AppText { text: "Nội dung thân bài"; textStyle: TilloraTheme.BodyLarge }
                    AppText { text: "Chú thích mờ"; textStyle: TilloraTheme.BodySmall; muted: true }
                }
            }
            Section {
                title: "AppButton"
                Row {
                    spacing: TilloraTheme.spacingM
                    AppButton { text: "Lưu & Kết nối" }
                    AppButton { text: "Tải lại"; iconName: "refresh"; kind: AppButton.Outlined }
                    AppButton { text: "Đăng xuất"; kind: AppButton.Plain; iconName: "logout" }
                    AppButton { text: "Xoá"; danger: true }
                    AppButton { text: "Đang lưu"; busy: true }
                    AppButton { text: "Không dùng được"; enabled: false }
                }
            }
            Section {
                title: "AppIconButton / AppIcon"
                Row {
                    spacing: TilloraTheme.spacingS
                    Repeater {
                        model: ["back", "close", "check", "refresh", "search", "store", "person", "shield",
                                "logout", "settings", "info", "alert", "grid", "key"]
                        AppIconButton {
                            required property string modelData
                            iconName: modelData
                            toolTip: modelData
                        }
                    }
                }
            }
            Section {
                title: "AppTextField"
                Row {
                    spacing: TilloraTheme.spacingL
                    AppTextField { width: 280; label: "Địa chỉ Server"; placeholderText: "http://192.168.1.10:3000" }
                    AppTextField { width: 280; label: "Tìm"; iconName: "search"; text: "Bánh mì" }
                    AppTextField { width: 280; label: "Mã PIN mới"; echoMode: TextInput.Password; text: "1234"; errorText: "PIN mới phải gồm 4–6 chữ số." }
                }
            }
            Section {
                title: "AppCard / AppChip"
                Row {
                    spacing: TilloraTheme.spacingL
                    AppCard {
                        width: 260; height: 132
                        AppText { text: "Thẻ thường"; textStyle: TilloraTheme.TitleMedium }
                    }
                    AppCard {
                        width: 260; height: 132; selected: true
                        AppText { text: "Thẻ đang chọn"; textStyle: TilloraTheme.TitleMedium }
                    }
                    AppCard {
                        width: 260; height: 132; interactive: true
                        AppText { text: "Thẻ bấm được"; textStyle: TilloraTheme.TitleMedium }
                    }
                    Column {
                        spacing: TilloraTheme.spacingS
                        AppChip { text: "Thu ngân" }
                        AppChip { text: "Đang mở"; tone: AppChip.Accent; iconName: "check" }
                        AppChip { text: "Lỗi in"; tone: AppChip.Danger; iconName: "alert" }
                    }
                }
            }
            Section {
                title: "AppToast / AppSpinner"
                Row {
                    spacing: TilloraTheme.spacingL
                    AppToast { title: "Đã lưu" }
                    AppToast { title: "Không gọi được máy chủ"; body: "Vui lòng thử lại"; isError: true }
                    AppToast { title: "Có 2 đơn khách chờ xác nhận"; actionLabel: "Xem" }
                    AppSpinner { size: 26 }
                }
            }
        }
    }
}
