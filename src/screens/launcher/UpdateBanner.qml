pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets

// The offered update across the top of the window: the version and the release notes on one line,
// "Để sau" when the update may wait, and "Cập nhật ngay" (a spinner and "Đang tải…" while it runs).
// It keeps clear of the window buttons on its right and moves the window like the strip under it.
Rectangle {
    id: banner
    required property UpdateOffer offer

    implicitHeight: Math.max(TilloraTheme.chromeStripHeight, content.implicitHeight + 2 * TilloraTheme.spacingM)
    color: TilloraTheme.primaryContainer

    DragToMoveArea {
        anchors.fill: parent
        anchors.rightMargin: TilloraTheme.windowButtonsWidth
    }

    Row {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: TilloraTheme.spacingXl
        anchors.rightMargin: 158
        anchors.verticalCenter: parent.verticalCenter
        spacing: TilloraTheme.spacingL

        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "update"
            size: 28
            color: TilloraTheme.primary
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - x - buttons.width - content.spacing
            spacing: 2
            AppText {
                objectName: "updateTitle"
                width: parent.width
                text: banner.offer.title
                textStyle: TilloraTheme.TitleSmall
                font.weight: Font.Bold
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
        Row {
            id: buttons
            anchors.verticalCenter: parent.verticalCenter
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
