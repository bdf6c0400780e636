pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets

// The offered update across the top of the window: the version and the release notes on one line,
// "Để sau" when the update may wait, and "Cập nhật ngay" (a spinner and "Đang tải…" while it runs).
// It keeps clear of the window buttons on its right and moves the window like the strip under it; on a
// narrow window the buttons take a line under the texts.
Rectangle {
    id: banner
    required property UpdateOffer offer
    // Too narrow for the texts beside the buttons: the buttons go to a line of their own.
    readonly property bool stacked: width < 720

    implicitHeight: Math.max(TilloraTheme.chromeStripHeight, content.height + 2 * TilloraTheme.spacingM)
    color: TilloraTheme.primaryContainer

    DragToMoveArea {
        anchors.fill: parent
        anchors.rightMargin: TilloraTheme.windowButtonsWidth
    }

    Item {
        id: content
        objectName: "updateContent"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: banner.stacked ? TilloraTheme.spacingL : TilloraTheme.spacingXl
        anchors.rightMargin: banner.stacked ? TilloraTheme.spacingL : 158
        anchors.verticalCenter: parent.verticalCenter
        // Stacked, the buttons start below the window buttons' corner (the content sits a spacingM down).
        readonly property real stackedButtonsY: Math.max(textRow.height + TilloraTheme.spacingS,
                                                         TilloraTheme.chromeStripHeight - TilloraTheme.spacingM)
        height: banner.stacked ? stackedButtonsY + buttons.height : Math.max(textRow.height, buttons.height)

        Row {
            id: textRow
            // Beside the buttons, or above them clear of the window buttons' corner.
            width: banner.stacked ? content.width - (158 - TilloraTheme.spacingL)
                                  : content.width - buttons.width - TilloraTheme.spacingL
            y: banner.stacked ? 0 : (content.height - height) / 2
            spacing: TilloraTheme.spacingL

            AppIcon {
                id: updateIcon
                anchors.verticalCenter: parent.verticalCenter
                name: "update"
                size: 28
                color: TilloraTheme.primary
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, textRow.width - updateIcon.width - textRow.spacing)
                spacing: 2
                AppText {
                    objectName: "updateTitle"
                    width: parent.width
                    text: banner.offer.title
                    textStyle: TilloraTheme.TitleSmall
                    font.weight: Font.Bold
                    wrapMode: banner.stacked ? Text.Wrap : Text.NoWrap
                    maximumLineCount: banner.stacked ? 2 : 1
                    elide: Text.ElideRight
                }
                AppText {
                    objectName: "updateNotes"
                    width: parent.width
                    visible: banner.offer.notes !== ""
                    text: banner.offer.notes
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }
        Row {
            id: buttons
            anchors.right: parent.right
            y: banner.stacked ? content.stackedButtonsY : (content.height - height) / 2
            spacing: TilloraTheme.spacingS
            AppButton {
                objectName: "updateLaterButton"
                visible: banner.offer.canPostpone
                enabled: !banner.offer.downloading
                kind: AppButton.Plain
                text: L10n.t("Để sau")
                onClicked: banner.offer.postpone()
            }
            AppButton {
                objectName: "updateNowButton"
                enabled: !banner.offer.downloading
                iconName: banner.offer.downloading ? "" : "download"
                text: banner.offer.downloading ? L10n.t("Đang tải…") : L10n.t("Cập nhật ngay")
                onClicked: banner.offer.install()
                AppSpinner {
                    objectName: "updateSpinner"
                    visible: banner.offer.downloading
                    size: 16
                    color: TilloraTheme.onPrimary
                    anchors.left: parent.left
                    anchors.leftMargin: TilloraTheme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
