pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets.Frame

// The gallery's module top bar (scripts/shot frame/top-bar OUT.png 1800x160, or 1050x160 for the
// narrow one), with the kinds of actions the module screens put in it. Sample texts are not user
// texts and are not translated.
Rectangle {
    id: sample
    objectName: "topBarSample"
    required property TilloraModuleTopBarState state
    color: TilloraTheme.pageBackground

    TilloraModuleTopBar {
        width: parent.width
        state: sample.state
        title: "Bán hàng tại bàn"
        iconName: "store"
        actions: [
            TilloraTopBarCountChip {
                objectName: "sampleCountChip"
                text: "12 BÀN MỞ"
            },
            Item {
                objectName: "sampleBellBadge"
                implicitWidth: bell.implicitWidth
                implicitHeight: bell.implicitHeight
                TilloraTopBarIconButton {
                    id: bell
                    objectName: "sampleBell"
                    iconName: "bell"
                }
                Rectangle {
                    x: bell.width - width / 2 - 2
                    y: -4
                    width: Math.max(16, count.implicitWidth + 8)
                    height: 16
                    radius: 8
                    color: TilloraTheme.errorBright
                    Text {
                        id: count
                        anchors.centerIn: parent
                        text: "3"
                        font.family: TilloraTheme.fontFamily
                        font.pixelSize: TilloraTheme.captionTextSize
                        font.weight: Font.Bold
                        color: TilloraTheme.onPrimary
                    }
                }
            },
            TilloraTopBarButton {
                objectName: "sampleShift"
                text: "Ca làm"
                active: true
            },
            TilloraTopBarButton {
                objectName: "sampleLogout"
                text: "Đăng xuất"
                iconName: "logout"
                danger: true
            }
        ]
    }
}
