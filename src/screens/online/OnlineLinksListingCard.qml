pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Online

// One marketplace listing: its channel and shop, a check mark or "Chưa liên kết"; the listing (picture,
// title, ids) beside the store SKU it is linked to, or under it when the card is narrower than 620;
// then the row's actions. Linked: "Hủy liên kết". Not linked: "Chọn tay" and "Sao chép".
Rectangle {
    id: card
    required property var row
    property bool busy: false
    property color linkedColor
    property color unlinkedColor
    signal autoLinkPressed()
    signal manualLinkPressed()
    signal unlinkPressed()

    readonly property bool wide: width >= 620
    readonly property real sideWidth: wide ? Math.floor((body.width - 18) / 2) : body.width

    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: TilloraTheme.surface
    border.width: 1
    border.color: TilloraTheme.cardBorder

    Column {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(badge.implicitHeight, status.height)
            ProviderBadge {
                id: badge
                anchors.verticalCenter: parent.verticalCenter
                provider: card.row.provider
                label: card.row.shopDomain
            }
            Item {
                id: status
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: card.row.linked ? check.width : pill.implicitWidth
                height: card.row.linked ? check.height : pill.implicitHeight
                AppIcon {
                    id: check
                    objectName: "onlineLinkedMark"
                    visible: card.row.linked
                    name: "check"
                    size: 20
                    color: card.linkedColor
                }
                OnlinePill {
                    id: pill
                    objectName: "onlineUnlinkedPill"
                    visible: !card.row.linked
                    label: "Chưa liên kết"
                    color: card.unlinkedColor
                }
            }
        }

        Flow {
            id: body
            width: parent.width
            spacing: 8

            // The listing on the marketplace.
            Row {
                width: card.sideWidth
                spacing: 10
                OnlineLinksThumb {
                    source: card.row.image
                }
                Column {
                    width: parent.width - 56
                    spacing: 3
                    AppText {
                        width: parent.width
                        text: card.row.title
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    AppText {
                        width: parent.width
                        text: card.row.idLine
                        muted: true
                        font.family: TilloraTheme.monoFontFamily
                        font.pixelSize: TilloraTheme.captionTextSize
                        elide: Text.ElideRight
                    }
                }
            }
            Rectangle {
                visible: card.wide
                width: 1
                height: Math.max(46, storeSide.implicitHeight)
                color: TilloraTheme.cardBorder
            }
            // The store SKU behind it.
            Item {
                id: storeSide
                width: card.sideWidth
                implicitHeight: card.row.linked ? linkedSide.implicitHeight : unlinkedSide.implicitHeight
                height: implicitHeight
                Row {
                    id: linkedSide
                    visible: card.row.linked
                    width: parent.width
                    spacing: 10
                    OnlineLinksThumb {
                        source: card.row.posImage
                    }
                    Column {
                        width: parent.width - 56
                        spacing: 3
                        AppText {
                            width: parent.width
                            text: card.row.posName
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        AppText {
                            width: parent.width
                            text: card.row.posIdLine
                            muted: true
                            font.pixelSize: TilloraTheme.captionTextSize
                            elide: Text.ElideRight
                        }
                        Row {
                            spacing: 8
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: card.row.posPriceText
                                font.weight: Font.Bold
                            }
                            OnlinePill {
                                anchors.verticalCenter: parent.verticalCenter
                                label: card.row.posStockText
                                color: card.row.posStockColor
                            }
                        }
                    }
                }
                Row {
                    id: unlinkedSide
                    visible: !card.row.linked
                    width: parent.width
                    spacing: 8
                    AppIcon {
                        name: "info"
                        size: 18
                        color: TilloraTheme.textMuted
                    }
                    AppText {
                        width: parent.width - 26
                        text: L10n.t("Chưa gắn mặt hàng POS — bấm \"Sao chép\" để tự đối chiếu SKU/ID.")
                        muted: true
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: 8
            AppButton {
                objectName: "onlineUnlink"
                visible: card.row.linked
                kind: AppButton.Outlined
                danger: true
                iconName: "unlock"
                text: L10n.t("Hủy liên kết")
                enabled: !card.busy
                onClicked: card.unlinkPressed()
            }
            AppButton {
                objectName: "onlineManualLink"
                visible: !card.row.linked
                kind: AppButton.Outlined
                text: L10n.t("Chọn tay")
                enabled: !card.busy
                onClicked: card.manualLinkPressed()
            }
            AppButton {
                objectName: "onlineAutoLink"
                visible: !card.row.linked
                iconName: "wand"
                text: L10n.t("Sao chép")
                enabled: !card.busy
                onClicked: card.autoLinkPressed()
            }
        }
    }
}
