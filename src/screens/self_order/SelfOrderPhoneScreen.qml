pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SelfOrder

// The guests' phone check-in: their table, the loyalty invitation, the number (digits only, at most
// 12; Enter checks in), the continue button with its spinner and the way to skip.
Item {
    id: screen
    objectName: "selfOrderPhoneScreen"
    required property SelfOrderPhoneScreenState state
    // The places of taps on an on-screen keyboard would spell the number: the black box keeps none.
    readonly property bool hidesPresses: true

    readonly property var texts: state.texts

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    Flickable {
        id: page
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 2 * TilloraTheme.spacingXxl)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(page.width - 2 * TilloraTheme.spacingXl, 560)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(TilloraTheme.spacingXxl + 44, (page.contentHeight - implicitHeight) / 2)
            spacing: TilloraTheme.spacingL

            SelfOrderTablePill {
                anchors.horizontalCenter: parent.horizontalCenter
                name: screen.state.tableName
            }

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 76
                height: 76
                radius: 38
                color: TilloraTheme.primaryContainer
                AppIcon {
                    anchors.centerIn: parent
                    name: "gift"
                    size: 38
                    color: TilloraTheme.primary
                }
            }

            Column {
                width: parent.width
                spacing: TilloraTheme.spacingS
                AppText {
                    objectName: "phoneTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.texts.phoneTitle
                    textStyle: TilloraTheme.HeadlineSmall
                    font.weight: Font.Bold
                }
                AppText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.texts.phoneSub
                    textStyle: TilloraTheme.BodyLarge
                    muted: true
                }
            }

            AppTextField {
                id: phoneField
                objectName: "phoneField"
                width: parent.width
                iconName: "phone"
                placeholderText: screen.texts.phoneHint
                input.font.pixelSize: TilloraTheme.kpiValueSize
                input.font.letterSpacing: 2
                maximumLength: screen.state.maxDigits
                inputMethodHints: Qt.ImhDialableCharactersOnly | Qt.ImhNoPredictiveText
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,12}/ }
                onTextChanged: screen.state.editPhone(text)
                onAccepted: screen.state.checkIn()
                Component.onCompleted: forceInputFocus()
            }

            AppButton {
                objectName: "continueButton"
                width: parent.width
                height: 60
                text: screen.texts.phoneContinueBtn
                font.pixelSize: TilloraTheme.sheetTitleSize
                busy: screen.state.busy
                enabled: !screen.state.busy
                onClicked: screen.state.checkIn()
            }

            AppButton {
                objectName: "skipButton"
                anchors.horizontalCenter: parent.horizontalCenter
                height: 52
                kind: AppButton.Plain
                text: screen.texts.skipBtn
                font.pixelSize: TilloraTheme.sheetTitleSize
                enabled: !screen.state.busy
                onClicked: screen.state.skip()
            }
        }
    }

    SelfOrderStaffLogo {
        objectName: "phoneStaffLogo"
        x: 12
        y: 12
        state: screen.state.staffLogo
    }

    SelfOrderSnackBar {
        objectName: "phoneMessage"
        bar: screen.state.messageBar
    }
}
