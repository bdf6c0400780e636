pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Customer
import Tillora.Screens.SelfOrder

// The guests' payment page, one step at a time: the method choice with the amount, the wait for
// staff, the transfer QR, the invoice question and form, the thanks. The app bar (staff logo, back,
// title, table) shows on every step but the thanks.
Item {
    id: screen
    objectName: "selfOrderPaymentScreen"
    required property SelfOrderPaymentScreenState state
    // Taps on the on-screen keyboard would spell the tax code, e-mail and phone.
    readonly property bool hidesPresses: true

    readonly property var texts: state.texts
    readonly property string step: state.step
    readonly property bool wide: width > height

    // The order's amount and status once the first frame is up.
    Timer {
        interval: 0
        running: true
        onTriggered: screen.state.start()
    }

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    Rectangle {
        id: appBar
        objectName: "payAppBar"
        width: parent.width
        height: visible ? 68 : 0
        visible: screen.step !== "thanks"
        color: TilloraTheme.cardColor
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: TilloraTheme.spacingM
            SelfOrderStaffLogo {
                objectName: "payStaffLogo"
                anchors.verticalCenter: parent.verticalCenter
                state: screen.state.staffLogo
            }
            AppButton {
                objectName: "payBack"
                anchors.verticalCenter: parent.verticalCenter
                visible: screen.step === "pick" || screen.step === "staffWait" || screen.step === "qr"
                kind: AppButton.Plain
                text: screen.texts.back
                onClicked: screen.state.back()
            }
            AppText {
                objectName: "payTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: screen.texts.payTitle
                textStyle: TilloraTheme.TitleLarge
                font.weight: Font.Bold
            }
        }
        SelfOrderTablePill {
            anchors.right: parent.right
            anchors.rightMargin: 12 + TilloraTheme.windowButtonsWidth
            anchors.verticalCenter: parent.verticalCenter
            name: screen.state.tableName
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
    }

    Flickable {
        id: page
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 2 * TilloraTheme.spacingXl)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(page.width - 2 * TilloraTheme.spacingXl, screen.step === "pick" && screen.wide ? 900 : 620)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(TilloraTheme.spacingXl, (page.contentHeight - implicitHeight) / 2)
            spacing: TilloraTheme.spacingL

            // ---- the method choice
            Column {
                objectName: "payPickView"
                visible: screen.step === "pick"
                width: parent.width
                spacing: TilloraTheme.spacingL

                AppText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.texts.payTotalLabel
                    textStyle: TilloraTheme.TitleMedium
                    muted: true
                }
                AppText {
                    objectName: "payAmount"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.state.amountText
                    font.pixelSize: TilloraTheme.displayMedium
                    font.weight: Font.Bold
                    color: TilloraTheme.primary
                }
                AppText {
                    objectName: "payPaidPart"
                    width: parent.width
                    visible: text !== ""
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.state.paidText
                    muted: true
                }
                AppText {
                    objectName: "payError"
                    width: parent.width
                    visible: text !== ""
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.state.errorText
                    color: TilloraTheme.error
                }
                Grid {
                    id: methods
                    anchors.horizontalCenter: parent.horizontalCenter
                    columns: screen.wide ? 3 : 1
                    spacing: TilloraTheme.spacingL
                    readonly property real cardWidth: screen.wide ? (content.width - 2 * spacing) / 3 : content.width

                    SelfOrderPayMethodCard {
                        objectName: "payCashCard"
                        width: methods.cardWidth
                        iconName: "receipt"
                        label: screen.texts.payCash
                        enabled: !screen.state.busy
                        onClicked: screen.state.payCash()
                    }
                    SelfOrderPayMethodCard {
                        objectName: "payTransferCard"
                        width: methods.cardWidth
                        iconName: "grid"
                        label: screen.texts.payTransfer
                        enabled: !screen.state.busy
                        onClicked: screen.state.payTransfer()
                    }
                    SelfOrderPayMethodCard {
                        objectName: "payCardCard"
                        width: methods.cardWidth
                        iconName: "card"
                        label: screen.texts.payCard
                        enabled: !screen.state.busy
                        onClicked: screen.state.payCard()
                    }
                }
                AppSpinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: screen.state.busy
                    size: 32
                }
            }

            // ---- staff are on their way
            Column {
                objectName: "payStaffWaitView"
                visible: screen.step === "staffWait"
                width: parent.width
                spacing: TilloraTheme.spacingL
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 96
                    height: 96
                    radius: 48
                    color: TilloraTheme.primaryContainer
                    AppIcon {
                        anchors.centerIn: parent
                        name: "person"
                        size: 48
                        color: TilloraTheme.primary
                    }
                }
                AppText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.texts.payStaffComing
                    textStyle: TilloraTheme.HeadlineSmall
                }
                AppSpinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 36
                }
            }

            // ---- the transfer QR
            Column {
                objectName: "payQrView"
                visible: screen.step === "qr"
                width: parent.width
                spacing: TilloraTheme.spacingM
                AppText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.texts.payQrTitle
                    textStyle: TilloraTheme.HeadlineSmall
                    font.weight: Font.Bold
                }
                AppText {
                    objectName: "payQrAmount"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.state.qrAmountText
                    font.pixelSize: TilloraTheme.headlineMedium
                    font.weight: Font.Bold
                    color: TilloraTheme.primary
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 300 + 2 * TilloraTheme.spacingM
                    height: width
                    radius: TilloraTheme.cardRadius
                    color: TilloraTheme.cardColor
                    border.color: TilloraTheme.cardBorder
                    Image {
                        id: qrImage
                        objectName: "payQrImage"
                        anchors.centerIn: parent
                        width: 300
                        height: 300
                        fillMode: Image.PreserveAspectFit
                        source: screen.state.qrImageUrl
                        cache: false
                        smooth: false
                    }
                    AppSpinner {
                        anchors.centerIn: parent
                        visible: screen.state.qrImageUrl === "" || qrImage.status === Image.Loading
                        size: 36
                    }
                    AppIcon {
                        objectName: "payQrBroken"
                        anchors.centerIn: parent
                        visible: screen.state.qrImageUrl !== "" && qrImage.status === Image.Error
                        name: "grid"
                        size: 160
                        color: TilloraTheme.textMuted
                    }
                }
                AppText {
                    objectName: "payQrBank"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.state.qrBankText
                    muted: true
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: TilloraTheme.spacingS
                    AppSpinner {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 20
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: screen.texts.payWaiting
                        muted: true
                    }
                }
            }

            // ---- the invoice question
            Column {
                objectName: "payInvoiceAskView"
                visible: screen.step === "invoiceAsk"
                width: parent.width
                spacing: TilloraTheme.spacingL
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 96
                    height: 96
                    radius: 48
                    color: TilloraTheme.success
                    AppIcon {
                        anchors.centerIn: parent
                        name: "check"
                        size: 52
                        color: TilloraTheme.onPrimary
                    }
                }
                AppText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.texts.payReceived
                    textStyle: TilloraTheme.TitleLarge
                    color: TilloraTheme.success
                }
                AppText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.texts.invoiceAskTitle
                    textStyle: TilloraTheme.HeadlineSmall
                    font.weight: Font.Bold
                }
                AppText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.texts.invoiceAskSub
                    muted: true
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: TilloraTheme.spacingL
                    AppButton {
                        objectName: "invoiceNoButton"
                        width: Math.min(260, (content.width - TilloraTheme.spacingL) / 2)
                        height: 56
                        kind: AppButton.Outlined
                        text: screen.texts.invoiceNo
                        enabled: !screen.state.busy
                        onClicked: screen.state.declineInvoice()
                    }
                    AppButton {
                        objectName: "invoiceYesButton"
                        width: Math.min(260, (content.width - TilloraTheme.spacingL) / 2)
                        height: 56
                        text: screen.texts.invoiceYes
                        enabled: !screen.state.busy
                        onClicked: screen.state.wantInvoice()
                    }
                }
            }

            // ---- the invoice form
            Column {
                objectName: "payInvoiceFormView"
                visible: screen.step === "invoiceForm"
                width: parent.width
                spacing: TilloraTheme.spacingM
                AppText {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: screen.texts.invoiceAskTitle
                    textStyle: TilloraTheme.HeadlineSmall
                    font.weight: Font.Bold
                }
                Row {
                    width: parent.width
                    spacing: TilloraTheme.spacingM
                    HolderField {
                        id: taxCodeField
                        objectName: "taxCodeField"
                        width: parent.width - lookupButton.width - parent.spacing
                        holder: screen.state.taxCode
                        label: screen.texts.taxCodeLabel
                        maximumLength: screen.state.taxCodeMaxDigits
                        inputMethodHints: Qt.ImhDigitsOnly
                        validator: RegularExpressionValidator { regularExpression: /[0-9]{0,13}/ }
                        onAccepted: screen.state.lookupTaxCode()
                    }
                    AppButton {
                        id: lookupButton
                        objectName: "taxLookupButton"
                        anchors.bottom: taxCodeField.bottom
                        height: taxCodeField.input.height
                        kind: AppButton.Outlined
                        iconName: "search"
                        text: screen.texts.taxLookupBtn
                        busy: screen.state.busy
                        enabled: !screen.state.busy
                        onClicked: screen.state.lookupTaxCode()
                    }
                }
                HolderField {
                    objectName: "companyField"
                    width: parent.width
                    holder: screen.state.company
                    label: screen.texts.companyLabel
                    locked: screen.state.locked
                    trailingWidth: screen.state.locked ? TilloraTheme.iconButtonSize : 0
                    trailing: AppIcon {
                        visible: screen.state.locked
                        name: "lock"
                        color: TilloraTheme.textMuted
                    }
                }
                HolderField {
                    objectName: "addressField"
                    width: parent.width
                    holder: screen.state.address
                    label: screen.texts.addressLabel
                    locked: screen.state.locked
                    trailingWidth: screen.state.locked ? TilloraTheme.iconButtonSize : 0
                    trailing: AppIcon {
                        visible: screen.state.locked
                        name: "lock"
                        color: TilloraTheme.textMuted
                    }
                }
                HolderField {
                    objectName: "emailField"
                    width: parent.width
                    holder: screen.state.email
                    label: screen.texts.emailLabel
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                }
                HolderField {
                    objectName: "contactPhoneField"
                    width: parent.width
                    holder: screen.state.phone
                    label: screen.texts.contactPhoneLabel
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                }
                AppText {
                    objectName: "invoiceError"
                    width: parent.width
                    visible: text !== ""
                    wrapMode: Text.Wrap
                    text: screen.state.errorText
                    color: TilloraTheme.error
                }
                Row {
                    width: parent.width
                    spacing: TilloraTheme.spacingM
                    AppButton {
                        objectName: "invoiceFormNoButton"
                        width: (parent.width - parent.spacing) / 3
                        height: 56
                        kind: AppButton.Outlined
                        text: screen.texts.invoiceNo
                        enabled: !screen.state.busy
                        onClicked: screen.state.declineInvoice()
                    }
                    AppButton {
                        objectName: "invoiceSubmitButton"
                        width: (parent.width - parent.spacing) * 2 / 3
                        height: 56
                        text: screen.texts.invoiceSubmit
                        busy: screen.state.busy
                        enabled: !screen.state.busy && screen.state.formValid
                        onClicked: screen.state.submitInvoice()
                    }
                }
            }

            // ---- thanks
            Column {
                objectName: "payThanksView"
                visible: screen.step === "thanks"
                width: parent.width
                spacing: TilloraTheme.spacingL
                AppText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "💙"
                    font.pixelSize: TilloraTheme.displayLarge
                }
                AppText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.texts.thanksTitle
                    textStyle: TilloraTheme.HeadlineLarge
                    font.weight: Font.Bold
                }
                AppText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.texts.thanksSub
                    textStyle: TilloraTheme.TitleMedium
                    muted: true
                }
                AppText {
                    objectName: "thanksReceived"
                    width: parent.width
                    visible: screen.state.transferPaid
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.texts.payReceived
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                }
            }
        }
    }

    SelfOrderSnackBar {
        objectName: "payMessage"
        bar: screen.state.messageBar
    }
}
