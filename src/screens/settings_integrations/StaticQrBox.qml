pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsIntegrations

// The store's fixed transfer QR: the picture with its upload button, the note shown under it on the
// customer screen, and the bank (VietQR) switch. Each reaches the server at once.
Rectangle {
    id: box
    required property StaticQrBoxState state
    readonly property bool wide: width >= 480
    implicitHeight: column.implicitHeight + 2 * TilloraTheme.spacingL
    radius: TilloraTheme.cardRadius
    color: TilloraTheme.surface
    border.width: 1
    border.color: TilloraTheme.cardBorder

    Column {
        id: column
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingL
        width: box.width - 2 * TilloraTheme.spacingL
        spacing: TilloraTheme.spacingM

        Flow {
            width: parent.width
            spacing: TilloraTheme.spacingL
            Rectangle {
                objectName: "staticQrPicture"
                width: 170
                height: 170
                radius: 10
                clip: true
                color: picture.status === Image.Ready ? TilloraTheme.surface : TilloraTheme.pageBackground
                border.width: 1
                border.color: TilloraTheme.cardBorder
                Image {
                    id: picture
                    objectName: "staticQrImage"
                    anchors.fill: parent
                    anchors.margins: 4
                    source: box.state.imageUrl
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    cache: false
                }
                AppIcon {
                    objectName: "staticQrPlaceholder"
                    anchors.centerIn: parent
                    visible: picture.status !== Image.Ready
                    name: "qr"
                    size: 56
                    color: TilloraTheme.textFaint
                }
            }
            Column {
                width: box.wide ? column.width - 170 - TilloraTheme.spacingL : column.width
                spacing: TilloraTheme.spacingM
                AppText {
                    width: parent.width
                    text: L10n.t("Khách quét mã này để chuyển khoản, sau đó nhân viên đối soát bằng mắt rồi mới xác nhận đơn.")
                    wrapMode: Text.Wrap
                }
                AppButton {
                    objectName: "staticQrUpload"
                    kind: AppButton.Outlined
                    iconName: "image"
                    text: box.state.uploadLabel
                    enabled: !box.state.busy
                    busy: box.state.busy
                    onClicked: box.state.upload()
                }
            }
        }

        AppTextField {
            objectName: "staticQrNote"
            width: parent.width
            label: L10n.t("Ghi chú hiện dưới mã QR trên màn khách")
            text: box.state.note
            onTextChanged: box.state.setNote(text)
        }

        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }

        Item {
            width: parent.width
            height: Math.max(bankSwitch.height, switchTexts.implicitHeight)
            Column {
                id: switchTexts
                anchors.left: parent.left
                anchors.right: bankSwitch.left
                anchors.rightMargin: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                AppText {
                    width: parent.width
                    text: L10n.t("Dùng QR ngân hàng (VietQR)")
                    textStyle: TilloraTheme.TitleSmall
                    wrapMode: Text.Wrap
                }
                AppText {
                    width: parent.width
                    text: L10n.t("Tắt đi và không bật cổng nào thì mã QR tĩnh ở trên được dùng cho mọi màn hình thanh toán.")
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                    wrapMode: Text.Wrap
                }
            }
            StaffSwitch {
                id: bankSwitch
                objectName: "staticQrBankSwitch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                checkable: false
                checked: box.state.bankQrEnabled
                enabled: !box.state.busy
                onClicked: box.state.setBankQrEnabled(!box.state.bankQrEnabled)
            }
        }

        AppButton {
            objectName: "staticQrSave"
            anchors.right: parent.right
            text: L10n.t("Lưu")
            enabled: !box.state.busy
            onClicked: box.state.saveNote()
        }
    }
}
