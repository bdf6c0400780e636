pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame

// One document: its type badge and category, the name (two lines), size and time, where it came
// from and who sent it, the "missing" and "legacy" tags, then "Mở" and the delete button.
FrameCard {
    id: card
    required property string fileId
    required property string name
    required property string badge
    required property string category
    required property string meta
    required property string origin
    required property bool missing
    required property bool legacy
    required property bool opening
    signal openRequested()
    signal deleteRequested()

    Item {
        x: TilloraTheme.spacingM
        y: TilloraTheme.spacingM
        width: card.width - 2 * TilloraTheme.spacingM
        height: card.height - 2 * TilloraTheme.spacingM

        Column {
            width: parent.width
            spacing: 3
            Item {
                width: parent.width
                height: badgeBox.height
                Rectangle {
                    id: badgeBox
                    width: badgeText.implicitWidth + 12
                    height: badgeText.implicitHeight + 4
                    radius: 4
                    color: card.badge === "PDF" ? TilloraTheme.stateRed
                           : card.badge === "XLS" ? TilloraTheme.liveGreen
                           : card.badge === "IMG" ? TilloraTheme.statePurple : TilloraTheme.stateTeal
                    AppText {
                        id: badgeText
                        objectName: "documentBadge"
                        anchors.centerIn: parent
                        text: card.badge
                        textStyle: TilloraTheme.LabelSmall
                        font.weight: Font.Bold
                        color: TilloraTheme.onPrimary
                    }
                }
                AppText {
                    anchors.right: parent.right
                    width: Math.min(implicitWidth, parent.width - badgeBox.width - TilloraTheme.spacingS)
                    visible: card.category !== ""
                    text: card.category
                    textStyle: TilloraTheme.LabelSmall
                    color: TilloraTheme.primary
                    elide: Text.ElideRight
                }
            }
            AppText {
                objectName: "documentName"
                width: parent.width
                text: card.name
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            AppText {
                objectName: "documentMeta"
                width: parent.width
                text: card.meta
                textStyle: TilloraTheme.BodySmall
                muted: true
                elide: Text.ElideRight
            }
            AppText {
                width: parent.width
                visible: card.origin !== ""
                text: card.origin
                textStyle: TilloraTheme.BodySmall
                muted: true
                elide: Text.ElideRight
            }
            Row {
                spacing: 6
                visible: card.missing || card.legacy
                AppText {
                    objectName: "missingTag"
                    visible: card.missing
                    text: L10n.t("Thiếu file")
                    textStyle: TilloraTheme.LabelSmall
                    color: TilloraTheme.error
                }
                AppText {
                    objectName: "legacyTag"
                    visible: card.legacy
                    text: L10n.t("Dữ liệu cũ")
                    textStyle: TilloraTheme.LabelSmall
                    muted: true
                }
            }
        }

        Row {
            anchors.bottom: parent.bottom
            width: parent.width
            spacing: TilloraTheme.spacingXs
            AppButton {
                objectName: "documentOpen"
                width: parent.width - remove.width - parent.spacing
                height: 34
                kind: AppButton.Outlined
                text: L10n.t("Mở")
                iconName: card.opening ? "" : "download"
                busy: card.opening
                enabled: !card.opening
                onClicked: card.openRequested()
            }
            AppIconButton {
                id: remove
                objectName: "documentDelete"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "trash"
                iconColor: TilloraTheme.error
                toolTip: L10n.t("Xóa tài liệu")
                onClicked: card.deleteRequested()
            }
        }
    }
}
