pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.Invoices

// The VAT invoice viewer: the title with "Mở trên trình duyệt" and "Copy link" (when there is a
// lookup address), "In hóa đơn" and "Đóng"; below, the PDF's pages, or why there is none.
DialogFrame {
    id: dialog
    objectName: "vatViewerDialog"
    required property VatViewerDialogState state

    title: state.title
    preferredWidth: 760
    dismissOnScrim: true
    onDismissed: state.cancel()
    Component.onCompleted: state.start()

    Flow {
        id: header
        width: parent.width
        spacing: TilloraTheme.spacingS
        AppButton {
            objectName: "openLookupButton"
            visible: dialog.state.hasLookup
            kind: AppButton.Outlined
            text: L10n.t("Mở trên trình duyệt")
            onClicked: dialog.state.openLookup()
        }
        AppIconButton {
            objectName: "copyLinkButton"
            visible: dialog.state.hasLookup
            iconName: "attach"
            toolTip: L10n.t("Copy link")
            onClicked: dialog.state.copyLookup()
        }
        AppButton {
            objectName: "printVatButton"
            iconName: "print"
            text: L10n.t("In hóa đơn")
            enabled: dialog.state.hasPdf
            busy: dialog.state.printing
            onClicked: dialog.state.print()
        }
    }

    Item {
        id: page
        objectName: "vatPageArea"
        width: parent.width
        height: Math.max(240, Math.min(700, dialog.bodyRoom) - header.height - TilloraTheme.spacingM)

        Column {
            objectName: "vatNoPdf"
            visible: !dialog.state.hasPdf
            anchors.centerIn: parent
            width: parent.width - 2 * TilloraTheme.spacingL
            spacing: TilloraTheme.spacingM
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "document"
                size: 56
                color: TilloraTheme.textMuted
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: dialog.state.title
                textStyle: TilloraTheme.TitleMedium
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: L10n.t("Chưa có tài liệu PDF. Có thể mở đường dẫn tra cứu của nhà cung cấp.")
                muted: true
            }
            TextEdit {
                objectName: "lookupText"
                visible: dialog.state.hasLookup
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAnywhere
                readOnly: true
                selectByMouse: true
                text: dialog.state.lookupUrl
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.bodyMedium
                color: TilloraTheme.primary
            }
        }

        AppSpinner {
            anchors.centerIn: parent
            size: 36
            visible: dialog.state.hasPdf && dialog.state.pdfStatus === LoadStatus.Loading
        }

        AppText {
            objectName: "vatPdfError"
            anchors.centerIn: parent
            width: parent.width - 2 * TilloraTheme.spacingL
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: dialog.state.hasPdf && dialog.state.pdfStatus === LoadStatus.Failed
            text: dialog.state.pdfError
            color: TilloraTheme.error
        }

        // The pages QtPdf drew, one under the other.
        ListView {
            id: pages
            objectName: "vatPdfPages"
            anchors.fill: parent
            visible: dialog.state.pdfStatus === LoadStatus.Ready
            clip: true
            spacing: TilloraTheme.spacingM
            model: dialog.state.pages
            delegate: Rectangle {
                id: sheet
                required property string modelData
                width: pages.width
                height: picture.implicitWidth > 0 ? width * picture.implicitHeight / picture.implicitWidth : width * 1.414
                color: "white"
                border.width: 1
                border.color: TilloraTheme.cardBorder
                Image {
                    id: picture
                    objectName: "vatPdfPage"
                    anchors.fill: parent
                    anchors.margins: 1
                    asynchronous: true
                    fillMode: Image.PreserveAspectFit
                    source: sheet.modelData
                }
            }
        }
        ScrollHint {
            flickable: pages
            visible: pages.visible && scrolls
        }
    }

    actions: [
        AppButton {
            objectName: "closeButton"
            kind: AppButton.Plain
            text: L10n.t("Đóng")
            onClicked: dialog.state.cancel()
        }
    ]
}
