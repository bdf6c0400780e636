pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SelfOrder

// The item detail over the left of the menu grid: picture, name, price and quantity; the option
// groups, add-ons and information rows; the add button with the line's total.
Rectangle {
    id: panel
    objectName: "detailPanel"
    required property SelfOrderMenuScreenState state
    readonly property var texts: state.texts

    radius: TilloraTheme.cardRadius
    color: TilloraTheme.cardColor
    border.width: 1
    border.color: TilloraTheme.cardBorder
    clip: true

    Item {
        id: head
        width: parent.width
        height: 288
        Item {
            id: picture
            width: parent.width / 2
            height: parent.height
            clip: true
            Rectangle {
                anchors.fill: parent
                color: TilloraTheme.fieldFill
            }
            AppText {
                anchors.centerIn: parent
                visible: image.status !== Image.Ready
                text: panel.state.detailEmoji
                font.pixelSize: TilloraTheme.displayLarge
            }
            Image {
                id: image
                anchors.fill: parent
                source: panel.state.detailImageUrl
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: 760
                asynchronous: true
                smooth: false
            }
        }
        Column {
            x: picture.width + TilloraTheme.spacingL
            y: TilloraTheme.spacingL
            width: parent.width - x - TilloraTheme.spacingL
            spacing: TilloraTheme.spacingS
            Item {
                width: parent.width
                height: Math.max(title.implicitHeight, 44)
                AppText {
                    id: title
                    objectName: "detailName"
                    width: parent.width - 52
                    text: panel.state.detailName
                    textStyle: TilloraTheme.HeadlineSmall
                    font.weight: Font.Black
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
                AppIconButton {
                    objectName: "detailClose"
                    anchors.right: parent.right
                    iconName: "close"
                    toolTip: panel.texts.back
                    onClicked: panel.state.closeDetail()
                }
            }
            AppText {
                objectName: "detailPrice"
                text: panel.state.detailPriceText
                textStyle: TilloraTheme.HeadlineMedium
                font.weight: Font.Bold
                color: TilloraTheme.stateTeal
            }
            Row {
                spacing: TilloraTheme.spacingS
                SelfOrderQtyButton {
                    objectName: "detailMinus"
                    iconName: "minus"
                    onClicked: panel.state.setDetailQty(panel.state.detailQty - 1)
                }
                AppText {
                    objectName: "detailQty"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    horizontalAlignment: Text.AlignHCenter
                    text: panel.state.detailQty
                    textStyle: TilloraTheme.TitleMedium
                    font.weight: Font.Bold
                }
                SelfOrderQtyButton {
                    objectName: "detailPlus"
                    iconName: "add"
                    onClicked: panel.state.setDetailQty(panel.state.detailQty + 1)
                }
            }
            AppText {
                text: panel.texts.itemInfoTitle
                textStyle: TilloraTheme.LabelSmall
                muted: true
            }
        }
    }

    Rectangle {
        id: divider
        anchors.top: head.bottom
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }

    Flickable {
        id: scroller
        anchors.top: divider.bottom
        anchors.bottom: addButton.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: TilloraTheme.spacingL
        clip: true
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: body
            width: scroller.width
            spacing: TilloraTheme.spacingL
            Repeater {
                model: panel.state.detailTopGroups
                delegate: SelfOrderOptionGroupBlock {
                    width: body.width
                    state: panel.state
                }
            }
            Column {
                width: parent.width
                visible: panel.state.detailAddons.length > 0
                spacing: TilloraTheme.spacingS
                AppText {
                    text: panel.texts.addonsLabel
                    textStyle: TilloraTheme.TitleSmall
                    font.weight: Font.Bold
                }
                Flow {
                    width: parent.width
                    spacing: TilloraTheme.spacingS
                    Repeater {
                        model: panel.state.detailAddons
                        delegate: SelfOrderOptionChip {
                            required property var modelData
                            objectName: "addon_" + modelData.key
                            label: modelData.name
                            priceText: modelData.priceText
                            selected: modelData.selected
                            onClicked: panel.state.toggleAddon(modelData.key)
                        }
                    }
                }
            }
            Repeater {
                model: panel.state.detailInfoRows
                delegate: Column {
                    id: infoRow
                    required property var modelData
                    width: body.width
                    AppText {
                        text: infoRow.modelData.label
                        textStyle: TilloraTheme.LabelSmall
                        font.weight: Font.Bold
                        muted: true
                    }
                    AppText {
                        width: parent.width
                        text: infoRow.modelData.value
                        textStyle: TilloraTheme.BodyLarge
                        wrapMode: Text.Wrap
                    }
                }
            }
            Repeater {
                model: panel.state.detailBottomGroups
                delegate: SelfOrderOptionGroupBlock {
                    width: body.width
                    state: panel.state
                }
            }
        }
    }

    AppButton {
        id: addButton
        objectName: "detailAdd"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: TilloraTheme.spacingL
        iconName: "cart"
        text: panel.state.detailAddText
        onClicked: panel.state.addDetailItem()
    }
}
