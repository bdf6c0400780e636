pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Online

// The products section: the two tabs, on the links tab the sync menu, and the search; on the links tab
// the status chips and the marketplace drop-down; a thin bar while an automatic link or a sync runs;
// then the spinner, the error with its retry, or the list of the tab. Pull a list down to load again.
Item {
    id: linksSection
    objectName: "onlineLinks"
    required property OnlineLinksSectionState state

    Column {
        id: head
        width: parent.width
        topPadding: TilloraTheme.spacingL
        spacing: TilloraTheme.spacingM

        Flow {
            x: 20
            width: parent.width - 40
            spacing: TilloraTheme.spacingM

            Row {
                spacing: 6
                Repeater {
                    model: linksSection.state.tabLabels
                    delegate: Rectangle {
                        id: tabButton
                        required property int index
                        required property string modelData
                        readonly property bool selected: index === linksSection.state.tab
                        objectName: "onlineLinksTab_" + index
                        width: tabText.implicitWidth + 28
                        height: TilloraTheme.buttonMinHeight
                        radius: 8
                        color: selected ? Qt.rgba(OnlineVocabulary.accent.r, OnlineVocabulary.accent.g, OnlineVocabulary.accent.b, 0.1) : "transparent"
                        border.width: 1
                        border.color: selected ? OnlineVocabulary.accent : TilloraTheme.cardBorder
                        AppText {
                            id: tabText
                            anchors.centerIn: parent
                            text: tabButton.modelData
                            color: tabButton.selected ? OnlineVocabulary.accent : TilloraTheme.text
                            font.weight: tabButton.selected ? Font.Black : Font.DemiBold
                        }
                        TapHandler {
                            onTapped: linksSection.state.selectTab(tabButton.index)
                        }
                    }
                }
            }

            AppButton {
                id: syncButton
                objectName: "onlineSyncProducts"
                visible: linksSection.state.tab === 1
                kind: AppButton.Outlined
                iconName: "refresh"
                text: L10n.t("Đồng bộ sản phẩm")
                onClicked: {
                    if (!linksSection.state.busy)
                        syncMenu.open()
                }

                T.Popup {
                    id: syncMenu
                    objectName: "onlineSyncMenu"
                    y: syncButton.height + 4
                    padding: 4
                    modal: false
                    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
                    Column {
                        Repeater {
                            model: linksSection.state.syncOptions
                            delegate: Rectangle {
                                id: syncEntry
                                required property var modelData
                                objectName: "onlineSync_" + modelData.key
                                width: 220
                                height: TilloraTheme.buttonMinHeight
                                radius: 6
                                color: syncTap.pressed ? TilloraTheme.primaryContainer : TilloraTheme.surface
                                Row {
                                    x: 10
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 10
                                    OnlineIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: syncEntry.modelData.icon
                                        size: 18
                                        color: syncEntry.modelData.color
                                    }
                                    AppText {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: syncEntry.modelData.label
                                    }
                                }
                                TapHandler {
                                    id: syncTap
                                    onTapped: {
                                        syncMenu.close()
                                        linksSection.state.syncProducts(syncEntry.modelData.key)
                                    }
                                }
                            }
                        }
                    }
                    background: Rectangle {
                        radius: 8
                        color: TilloraTheme.surface
                        border.width: 1
                        border.color: TilloraTheme.cardBorder
                    }
                }
            }

            AppTextField {
                id: search
                objectName: "onlineLinksSearch"
                width: 240
                iconName: "search"
                placeholderText: linksSection.state.searchHint
                text: linksSection.state.typedText
                input.onTextEdited: linksSection.state.editSearch(search.text)
            }
        }

        // The links tab's filters.
        Item {
            x: 20
            width: parent.width - 40
            visible: linksSection.state.tab === 1
            height: visible ? Math.max(chips.implicitHeight, market.height) : 0

            Flow {
                id: chips
                anchors.left: parent.left
                anchors.right: marketRow.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Repeater {
                    model: linksSection.state.statusChips
                    delegate: Rectangle {
                        id: chip
                        required property int index
                        required property var modelData
                        objectName: "onlineLinksChip_" + index
                        width: chipText.implicitWidth + 24
                        height: TilloraTheme.chipHeight
                        radius: height / 2
                        color: modelData.selected ? Qt.rgba(OnlineVocabulary.accent.r, OnlineVocabulary.accent.g,
                                                                OnlineVocabulary.accent.b, 0.12) : TilloraTheme.fieldFill
                        border.width: 1
                        border.color: modelData.selected ? OnlineVocabulary.accent : TilloraTheme.cardBorder
                        AppText {
                            id: chipText
                            anchors.centerIn: parent
                            text: chip.modelData.label
                            color: chip.modelData.selected ? OnlineVocabulary.accent : TilloraTheme.text
                            font.weight: chip.modelData.selected ? Font.Bold : Font.Normal
                        }
                        TapHandler {
                            onTapped: linksSection.state.chooseStatus(chip.index)
                        }
                    }
                }
            }
            Row {
                id: marketRow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.t("Sàn")
                    muted: true
                }
                OnlineLinksChoiceBox {
                    id: market
                    objectName: "onlineLinksMarket"
                    width: 160
                    rows: linksSection.state.providerOptions
                    currentIndex: linksSection.state.providerIndex
                    onChosen: (row) => linksSection.state.chooseProvider(linksSection.state.providerOptions[row].value)
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
    }

    // The thin bar of an automatic link or a sync: a segment runs across.
    Item {
        id: progress
        objectName: "onlineLinksBusy"
        anchors.top: head.bottom
        width: parent.width
        height: 3
        visible: linksSection.state.busy
        clip: true
        Rectangle {
            id: runner
            width: parent.width / 3
            height: parent.height
            color: OnlineVocabulary.accent
            NumberAnimation on x {
                running: progress.visible
                loops: Animation.Infinite
                from: -runner.width
                to: progress.width
                duration: 1100
            }
        }
    }

    ListBody {
        id: body
        anchors.top: progress.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        name: "onlineLinks"
        view: linksSection.state.bodyView
        errorText: linksSection.state.errorText
        onRetry: linksSection.state.reload()

        OnlineEmpty {
            objectName: "onlineStockEmpty"
            anchors.fill: parent
            visible: linksSection.state.bodyView === "stockEmpty"
            icon: "inventory"
            text: L10n.t("Kho chưa có mặt hàng nào")
        }
        OnlineEmpty {
            objectName: "onlineLinksEmpty"
            anchors.fill: parent
            visible: linksSection.state.bodyView === "linksEmpty"
            icon: "linkOff"
            text: L10n.t("Chưa có listing sàn nào. Bấm \"Đồng bộ sản phẩm\" để kéo hàng từ Shopee/Lazada/TikTok về, hoặc kết nối kênh trong Thiết lập.")
        }

        // Above the list, not its header: a list's header cannot be a bound component here.
        AppText {
            id: stockHeader
            x: 20
            y: 20
            width: parent.width - 40
            visible: stockList.visible
            bottomPadding: 8
            text: linksSection.state.stockHeader
            muted: true
            wrapMode: Text.Wrap
        }
        ListView {
            id: stockList
            objectName: "onlineStockList"
            anchors.fill: parent
            anchors.margins: 20
            anchors.topMargin: 20 + stockHeader.height
            visible: linksSection.state.bodyView === "stock"
            clip: true
            spacing: 8
            model: linksSection.state.skus
            onDragEnded: {
                if (verticalOvershoot < -72)
                    linksSection.state.reload()
            }
            delegate: Rectangle {
                id: skuCard
                required property string name
                required property string idLine
                required property string priceText
                required property string stockText
                required property color stockColor
                width: stockList.width
                height: Math.max(skuLeft.implicitHeight, skuRight.implicitHeight) + 24
                radius: 12
                color: TilloraTheme.surface
                border.width: 1
                border.color: TilloraTheme.cardBorder
                Column {
                    id: skuLeft
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - skuRight.width - 40
                    spacing: 3
                    AppText {
                        width: parent.width
                        text: skuCard.name
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    AppText {
                        width: parent.width
                        text: skuCard.idLine
                        muted: true
                        font.pixelSize: TilloraTheme.captionTextSize
                        elide: Text.ElideRight
                    }
                }
                Column {
                    id: skuRight
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    AppText {
                        anchors.right: parent.right
                        text: skuCard.priceText
                        font.weight: Font.Bold
                    }
                    OnlinePill {
                        anchors.right: parent.right
                        label: skuCard.stockText
                        color: skuCard.stockColor
                    }
                }
            }
        }

        ListView {
            id: linkList
            objectName: "onlineLinksList"
            anchors.fill: parent
            anchors.margins: 20
            visible: linksSection.state.bodyView === "links"
            clip: true
            spacing: 8
            model: linksSection.state.listings
            onDragEnded: {
                if (verticalOvershoot < -72)
                    linksSection.state.reload()
            }
            delegate: OnlineLinksListingCard {
                id: listing
                required property int index
                required property var model
                objectName: "onlineListing_" + index
                width: linkList.width
                height: implicitHeight
                row: model
                busy: linksSection.state.busy
                linkedColor: linksSection.state.linkedColor
                unlinkedColor: linksSection.state.unlinkedColor
                onAutoLinkPressed: linksSection.state.autoLink(listing.index)
                onManualLinkPressed: linksSection.state.manualLink(listing.index)
                onUnlinkPressed: linksSection.state.unlink(listing.index)
            }
        }
        ScrollHint {
            flickable: stockList
            fadeColor: TilloraTheme.pageBackground
            visible: stockList.visible && scrolls
        }
        ScrollHint {
            flickable: linkList
            fadeColor: TilloraTheme.pageBackground
            visible: linkList.visible && scrolls
        }
    }
}
