pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.LoginGate

// The PIN of the person tapped: "Chọn lại", the title, who signs in (with the role), the dots and the
// pad. Digits also come from the keyboard. On a window whose shorter side is under 600 it fills the
// window and shows the logo; otherwise it is a card over the dimmed page. A press outside does nothing.
FocusScope {
    id: dialog
    objectName: "pinDialog"
    required property PinDialogState state

    readonly property bool fullScreen: Math.min(width, height) < 600

    anchors.fill: parent
    focus: true
    Keys.onEscapePressed: dialog.state.cancel()

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.scrim
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    Rectangle {
        id: card
        objectName: "pinDialogCard"
        anchors.centerIn: parent
        width: dialog.fullScreen ? dialog.width : Math.min(450, dialog.width - 40)
        height: dialog.fullScreen ? dialog.height
                                  : Math.min(column.implicitHeight + 2 * TilloraTheme.spacingXl, dialog.height - 32)
        radius: dialog.fullScreen ? 0 : TilloraTheme.dialogRadius
        color: TilloraTheme.surface
        border.width: dialog.fullScreen ? 0 : TilloraTheme.cardBorderWidth
        border.color: TilloraTheme.cardBorder
        clip: true

        MouseArea { anchors.fill: parent }

        Flickable {
            anchors.fill: parent
            anchors.margins: TilloraTheme.spacingXl
            contentHeight: column.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            Column {
                id: column
                width: parent.width
                // Centred on a full window when it fits.
                y: dialog.fullScreen ? Math.max(0, (parent.height - implicitHeight) / 2) : 0
                spacing: TilloraTheme.spacingL

                AppButton {
                    objectName: "pinBackButton"
                    kind: AppButton.Plain
                    iconName: "back"
                    text: L10n.t("Chọn lại")
                    onClicked: dialog.state.cancel()
                }
                Image {
                    objectName: "pinDialogLogo"
                    visible: dialog.fullScreen
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 66
                    height: width * sourceSize.height / Math.max(1, sourceSize.width)
                    source: TilloraTheme.logo
                    fillMode: Image.PreserveAspectFit
                }
                Column {
                    width: parent.width
                    spacing: TilloraTheme.spacingS
                    AppText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: L10n.t("Nhập mã PIN")
                        textStyle: TilloraTheme.HeadlineSmall
                        font.weight: Font.Bold
                    }
                    AppText {
                        objectName: "pinSignInLine"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: dialog.state.signInLine
                        textStyle: TilloraTheme.BodyLarge
                        muted: true
                        elide: Text.ElideRight
                    }
                    AppChip {
                        objectName: "pinRoleBadge"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: dialog.state.roleBadge !== ""
                        tone: AppChip.Accent
                        text: dialog.state.roleBadge
                    }
                }
                PinDots {
                    objectName: "pinDots"
                    anchors.horizontalCenter: parent.horizontalCenter
                    length: dialog.state.pinLength
                    filled: dialog.state.digitCount
                }
                // The keyboard feeds the pad: digits, the erase keys and Enter (which the state ignores).
                PinKeyCapture {
                    objectName: "pinKeyCapture"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: pad.width
                    height: pad.height
                    onKey: (token) => dialog.state.press(token)
                    PinPad {
                        id: pad
                        objectName: "pinPad"
                        onKeyPressed: (key) => dialog.state.press(key)
                    }
                }
            }
        }
    }
}
