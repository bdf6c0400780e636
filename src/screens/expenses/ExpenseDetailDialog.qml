pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Expenses

// One expense: the amount, its lines and its receipt (a picture, or a PDF's pages drawn as one), which
// opens large with pan and zoom; "Sửa" (not for the drawer's own payouts), "In phiếu chi", "Đóng".
DialogFrame {
    id: dialog
    objectName: "expenseDetailDialog"
    required property ExpenseDetailDialogState state

    title: L10n.t("Chi tiết khoản chi")
    preferredWidth: 480
    dismissOnScrim: true
    onDismissed: dialog.state.cancel()

    Item {
        width: parent.width
        height: badgeBox.height
        Rectangle {
            id: badgeBox
            objectName: "detailBadge"
            anchors.right: parent.right
            width: badgeText.implicitWidth + 2 * TilloraTheme.spacingS
            height: badgeText.implicitHeight + 6
            radius: height / 2
            color: dialog.state.fromDrawer ? TilloraTheme.stateAmber : TilloraTheme.stateTeal
            AppText {
                id: badgeText
                anchors.centerIn: parent
                text: dialog.state.badge
                textStyle: TilloraTheme.LabelMedium
                color: TilloraTheme.onPrimary
            }
        }
    }

    AppText {
        objectName: "detailAmount"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: dialog.state.amountText
        textStyle: TilloraTheme.HeadlineSmall
        font.weight: Font.Bold
        color: TilloraTheme.error
    }

    Column {
        id: lineColumn
        objectName: "detailLines"
        width: parent.width
        Repeater {
            model: dialog.state.lines
            Item {
                id: line
                required property var modelData
                width: lineColumn.width
                height: Math.max(label.implicitHeight, value.implicitHeight) + TilloraTheme.spacingXs
                AppText {
                    id: label
                    width: 130
                    text: line.modelData.label
                    wrapMode: Text.WordWrap
                    muted: true
                }
                AppText {
                    id: value
                    anchors.left: label.right
                    anchors.leftMargin: TilloraTheme.spacingS
                    anchors.right: parent.right
                    text: line.modelData.value
                    wrapMode: Text.WordWrap
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        visible: dialog.state.receiptKind !== ""
        color: TilloraTheme.cardBorder
    }
    Item {
        width: parent.width
        height: saveReceipt.height
        visible: dialog.state.receiptKind !== ""
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Ảnh hóa đơn")
            font.weight: Font.Bold
        }
        AppButton {
            id: saveReceipt
            objectName: "saveReceiptButton"
            anchors.right: parent.right
            kind: AppButton.Plain
            iconName: "download"
            busy: dialog.state.savingReceipt
            text: L10n.t("Tải ảnh")
            onClicked: dialog.state.saveReceipt()
        }
    }
    Rectangle {
        objectName: "receiptPreview"
        width: parent.width
        height: 160
        visible: dialog.state.receiptKind !== ""
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.fieldFill
        clip: true
        Image {
            anchors.fill: parent
            visible: dialog.state.receiptUrl !== ""
            source: dialog.state.receiptUrl
            fillMode: Image.PreserveAspectCrop
            verticalAlignment: Image.AlignTop
            asynchronous: true
            sourceSize.width: 960
        }
        Column {
            anchors.centerIn: parent
            visible: dialog.state.receiptKind === "pdf" && dialog.state.receiptUrl === ""
            spacing: TilloraTheme.spacingXs
            AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "document"; size: 40; color: TilloraTheme.error }
            AppText { anchors.horizontalCenter: parent.horizontalCenter; text: L10n.t("Hóa đơn PDF — chạm để xem"); muted: true }
        }
        TapHandler {
            objectName: "receiptTap"
            onTapped: if (dialog.state.receiptUrl !== "") viewer.open()
        }
    }

    T.Popup {
        id: viewer
        objectName: "receiptViewer"
        parent: T.Overlay.overlay
        x: 16
        y: 16
        width: parent ? parent.width - 32 : 0
        height: parent ? parent.height - 32 : 0
        modal: true
        background: Rectangle { color: TilloraTheme.pageShade }

        // A picture (or the PDF's pages): dragged to pan, pinched or wheeled to zoom.
        Flickable {
            id: pan
            anchors.fill: parent
            clip: true
            contentWidth: big.width
            contentHeight: big.height
            boundsBehavior: Flickable.StopAtBounds
            Image {
                id: big
                objectName: "receiptLarge"
                property real zoom: 1
                width: pan.width * zoom
                height: pan.height * zoom
                fillMode: Image.PreserveAspectFit
                source: viewer.visible ? dialog.state.receiptUrl : ""
                asynchronous: true
            }
            PinchHandler {
                target: null
                onActiveScaleChanged: big.zoom = Math.max(1, Math.min(6, activeScale))
            }
            WheelHandler {
                onWheel: (event) => big.zoom = Math.max(1, Math.min(6, big.zoom * (event.angleDelta.y > 0 ? 1.15 : 1 / 1.15)))
            }
        }
        AppIconButton {
            objectName: "closeReceiptViewer"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: TilloraTheme.spacingS
            iconName: "close"
            iconColor: TilloraTheme.onPrimary
            onClicked: viewer.close()
        }
    }

    actions: [
        AppButton {
            objectName: "editButton"
            visible: !dialog.state.fromDrawer
            kind: AppButton.Plain
            iconName: "edit"
            text: L10n.t("Sửa")
            onClicked: dialog.state.edit()
        },
        AppButton {
            objectName: "printButton"
            kind: AppButton.Outlined
            iconName: "print"
            busy: dialog.state.printing
            text: L10n.t("In phiếu chi")
            onClicked: dialog.state.print()
        },
        AppButton {
            objectName: "closeButton"
            text: L10n.t("Đóng")
            onClicked: dialog.state.cancel()
        }
    ]
}
