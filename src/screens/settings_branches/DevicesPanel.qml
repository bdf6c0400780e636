pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings
import Tillora.Screens.SettingsBranches

// "Thiết bị khách": whether a guest-device PIN is set (never the PIN), the warning while it is the
// factory one, and the new PIN with "Đổi PIN".
SettingsPanelScaffold {
    id: panel
    objectName: "devicesPanel"
    required property DevicesPanelState state

    title: L10n.t("Thiết bị khách")
    refreshAction: () => panel.state.reload()

    SettingsStateView {
        anchors.fill: parent
        loading: panel.state.loading
        error: panel.state.failed ? panel.state.errorText : null
        onRetry: panel.state.reload()

        Flickable {
            id: scroller
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: card.height + 36

            Panel {
                id: card
                objectName: "devicesPinCard"
                x: 18
                y: 18
                width: scroller.width - 36
                title: L10n.t("Màn hình tự order (iPad / máy khách)")

                AppText {
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                    wrapMode: Text.Wrap
                    text: L10n.t("PIN này dùng để nhân viên mở khóa/thoát chế độ tự order trên thiết bị khách.")
                }
                Rectangle {
                    objectName: "devicesDefaultWarning"
                    visible: panel.state.defaultWarning
                    height: visible ? warningRow.implicitHeight + 2 * TilloraTheme.spacingM : 0
                    radius: 8
                    color: TilloraTheme.errorContainer
                    border.width: 1
                    border.color: Qt.rgba(TilloraTheme.error.r, TilloraTheme.error.g, TilloraTheme.error.b, 0.35)
                    Row {
                        id: warningRow
                        x: TilloraTheme.spacingM
                        y: TilloraTheme.spacingM
                        width: parent.width - 2 * TilloraTheme.spacingM
                        spacing: TilloraTheme.spacingS
                        AppIcon {
                            id: warningIcon
                            name: "alert"
                            color: TilloraTheme.error
                        }
                        Text {
                            width: warningRow.width - warningIcon.width - warningRow.spacing
                            text: L10n.t("Thiết bị khách đang dùng mật khẩu MẶC ĐỊNH — ai cũng đoán được. Hãy đặt mã PIN mới ngay để tránh khách tự thoát vào màn nhân viên.")
                            wrapMode: Text.Wrap
                            font.family: TilloraTheme.fontFamily
                            font.pixelSize: TilloraTheme.bodyMedium
                            font.weight: Font.Bold
                            color: TilloraTheme.error
                            textFormat: Text.PlainText
                        }
                    }
                }
                Row {
                    spacing: 0
                    Text {
                        text: L10n.t("PIN hiện tại: ")
                        font.family: TilloraTheme.fontFamily
                        font.pixelSize: TilloraTheme.bodyLarge
                        font.weight: Font.Bold
                        color: TilloraTheme.text
                        textFormat: Text.PlainText
                    }
                    Text {
                        objectName: "devicesCurrentPin"
                        text: panel.state.currentPinText
                        font.family: TilloraTheme.monoFontFamily
                        font.pixelSize: TilloraTheme.bodyLarge
                        color: TilloraTheme.text
                        textFormat: Text.PlainText
                    }
                }
                Item {
                    height: pinField.implicitHeight
                    AppTextField {
                        id: pinField
                        objectName: "devicesNewPin"
                        width: 220
                        label: L10n.t("PIN mới (4 số)")
                        echoMode: TextInput.Password
                        Component.onCompleted: pinField.input.passwordCharacter = "•"
                        inputMethodHints: Qt.ImhDigitsOnly
                        maximumLength: 4
                        text: panel.state.newPin
                    }
                    Connections {
                        target: pinField.input
                        function onTextEdited() { panel.state.editNewPin(pinField.text) }
                    }
                }
                Item {
                    height: changeButton.implicitHeight
                    AppButton {
                        id: changeButton
                        objectName: "devicesChangePin"
                        text: L10n.t("Đổi PIN")
                        busy: panel.state.saving
                        enabled: !panel.state.saving
                        onClicked: panel.state.changePin()
                    }
                }
            }
        }
    }
}
