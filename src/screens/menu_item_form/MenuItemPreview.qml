pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.MenuItemForm

// How guests will see the item: a tile of the menu grid and the detail card, from the form's values;
// dimmed with a notice while the item is hidden. It changes and sends nothing.
Column {
    id: preview
    required property MenuItemFormState state
    property real cardWidth: 460
    readonly property string shownName: state.pvName !== "" ? state.pvName : L10n.t("Tên món")

    spacing: TilloraTheme.spacingL

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: L10n.t("XEM TRƯỚC TRÊN THIẾT BỊ KHÁCH HÀNG")
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.captionTextSize
        font.weight: Font.Bold
        font.letterSpacing: 1.2
        color: TilloraTheme.onPrimary
        opacity: 0.7
        textFormat: Text.PlainText
    }

    // The grid tile.
    Rectangle {
        objectName: "menuPreviewTile"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 220
        height: tileColumn.implicitHeight
        radius: 12
        color: TilloraTheme.surface
        clip: true
        opacity: preview.state.hidden ? 0.45 : 1
        Column {
            id: tileColumn
            width: parent.width
            Item {
                width: parent.width
                height: width / 1.2
                Rectangle { anchors.fill: parent; color: TilloraTheme.trackFill }
                MenuKeptPicture {
                    id: tilePicture
                    anchors.fill: parent
                    source: preview.state.pvImageUrl
                    decodeWidth: 480
                }
                Text {
                    anchors.centerIn: parent
                    visible: tilePicture.failed
                    text: preview.state.pvEmoji
                    font.pixelSize: TilloraTheme.displayMedium
                    textFormat: Text.PlainText
                }
            }
            Column {
                x: TilloraTheme.spacingM
                width: parent.width - 2 * TilloraTheme.spacingM
                topPadding: TilloraTheme.spacingS
                bottomPadding: TilloraTheme.spacingM
                spacing: TilloraTheme.spacingXs
                AppText {
                    objectName: "menuPreviewTileName"
                    width: parent.width
                    text: preview.shownName
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                AppText {
                    objectName: "menuPreviewTilePrice"
                    text: preview.state.pvPrice
                    color: TilloraTheme.primary
                    font.weight: Font.Bold
                }
            }
        }
    }

    // The detail card.
    Rectangle {
        objectName: "menuPreviewCard"
        anchors.horizontalCenter: parent.horizontalCenter
        width: preview.cardWidth
        height: cardColumn.implicitHeight
        radius: 16
        color: TilloraTheme.surface
        clip: true
        Column {
            id: cardColumn
            width: parent.width
            Item {
                width: parent.width
                height: width * 9 / 16
                Rectangle { anchors.fill: parent; color: TilloraTheme.trackFill }
                MenuKeptPicture {
                    id: cardPicture
                    anchors.fill: parent
                    source: preview.state.pvImageUrl
                    decodeWidth: 480
                }
                Text {
                    anchors.centerIn: parent
                    visible: cardPicture.failed
                    text: preview.state.pvEmoji
                    font.pixelSize: TilloraTheme.displayLarge
                    textFormat: Text.PlainText
                }
            }
            Column {
                x: TilloraTheme.spacingL
                width: parent.width - 2 * TilloraTheme.spacingL
                topPadding: TilloraTheme.spacingM
                bottomPadding: TilloraTheme.spacingL
                spacing: TilloraTheme.spacingS
                AppText {
                    objectName: "menuPreviewCardName"
                    width: parent.width
                    text: preview.shownName
                    textStyle: TilloraTheme.HeadlineSmall
                    font.weight: Font.Black
                    wrapMode: Text.Wrap
                }
                AppText {
                    objectName: "menuPreviewMeta"
                    visible: text !== ""
                    width: parent.width
                    text: preview.state.pvMeta
                    muted: true
                    wrapMode: Text.Wrap
                }
                AppText {
                    visible: text !== ""
                    width: parent.width
                    text: preview.state.pvDescription
                    wrapMode: Text.Wrap
                }
                MenuPreviewChips {
                    visible: preview.state.pvIngredients.length > 0
                    width: parent.width
                    label: L10n.t("Nguyên liệu")
                    entries: preview.state.pvIngredients
                }
                MenuPreviewChips {
                    visible: preview.state.pvAllergens.length > 0
                    width: parent.width
                    label: L10n.t("Dị ứng")
                    entries: preview.state.pvAllergens
                    warning: true
                }
                RowLayout {
                    width: parent.width
                    AppText {
                        objectName: "menuPreviewCardPrice"
                        Layout.fillWidth: true
                        text: preview.state.pvPrice
                        textStyle: TilloraTheme.TitleLarge
                        font.weight: Font.Black
                        color: TilloraTheme.primary
                    }
                    Rectangle {
                        implicitWidth: addLabel.implicitWidth + 2 * TilloraTheme.spacingL
                        implicitHeight: addLabel.implicitHeight + TilloraTheme.spacingS * 2
                        radius: height / 2
                        color: TilloraTheme.primary
                        AppText {
                            id: addLabel
                            anchors.centerIn: parent
                            text: L10n.t("Thêm")
                            color: TilloraTheme.onPrimary
                            font.weight: Font.Bold
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "menuPreviewHidden"
        visible: preview.state.hidden
        anchors.horizontalCenter: parent.horizontalCenter
        width: preview.cardWidth
        height: hiddenText.implicitHeight + 2 * TilloraTheme.spacingM
        radius: 10
        color: Qt.rgba(TilloraTheme.error.r, TilloraTheme.error.g, TilloraTheme.error.b, 0.35)
        border.width: 1
        border.color: TilloraTheme.error
        AppText {
            id: hiddenText
            anchors.centerIn: parent
            width: parent.width - 2 * TilloraTheme.spacingM
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.t("Món đang ẩn — không hiện trên thiết bị khách hàng")
            color: TilloraTheme.onPrimary
        }
    }
}
