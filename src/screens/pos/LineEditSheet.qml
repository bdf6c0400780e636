pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Pos

// The sheet of one bill line, rising from the bottom: the name with the quantity (buttons on a line
// not saved yet), the note, and for a line not saved yet its price. Closing it any way keeps the
// quantity; a tile closes it with its choice.
FocusScope {
    id: sheet
    objectName: "lineEditSheet"
    required property LineEditSheetState state

    anchors.fill: parent
    focus: true
    Keys.onEscapePressed: sheet.state.dismiss()
    // Made before the dialog layer takes it: the keyboard is taken once it is placed there.
    onParentChanged: if (parent) forceActiveFocus()

    component Tile: T.AbstractButton {
        id: tile
        property string iconName
        property string subtitle
        property color tone: TilloraTheme.text
        width: parent ? parent.width : 0
        implicitHeight: Math.max(56, implicitContentHeight + topPadding + bottomPadding)
        padding: TilloraTheme.spacingS
        hoverEnabled: true
        background: Rectangle {
            radius: TilloraTheme.buttonRadius
            color: tile.down ? TilloraTheme.pressedTint : tile.hovered ? TilloraTheme.hoverTint : "transparent"
        }
        // No ids inside: contentItem is a deferred property.
        contentItem: Row {
            spacing: TilloraTheme.spacingM
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: tile.iconName
                color: tile.tone
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: tile.availableWidth - TilloraTheme.iconSize - TilloraTheme.spacingM
                AppText {
                    width: parent.width
                    text: tile.text
                    textStyle: TilloraTheme.TitleSmall
                    color: tile.tone
                }
                AppText {
                    width: parent.width
                    visible: tile.subtitle !== ""
                    text: tile.subtitle
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                    elide: Text.ElideRight
                }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.scrim
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => wheel.accepted = true
            onClicked: sheet.state.dismiss()
        }
    }

    Rectangle {
        id: panel
        objectName: "lineEditPanel"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 560)
        height: column.implicitHeight + 2 * TilloraTheme.spacingL
        radius: TilloraTheme.dialogRadius
        color: TilloraTheme.surface
        // Presses on the sheet stay on the sheet.
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            x: TilloraTheme.spacingL
            y: TilloraTheme.spacingL
            width: parent.width - 2 * TilloraTheme.spacingL
            spacing: TilloraTheme.spacingS

            Item {
                width: parent.width
                height: Math.max(name.implicitHeight, quantity.implicitHeight)
                AppText {
                    id: name
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - quantity.width - TilloraTheme.spacingM
                    text: sheet.state.itemName
                    textStyle: TilloraTheme.TitleMedium
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                }
                Row {
                    id: quantity
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: TilloraTheme.spacingXs
                    AppText {
                        visible: sheet.state.saved
                        anchors.verticalCenter: parent.verticalCenter
                        text: sheet.state.savedQuantityText
                        textStyle: TilloraTheme.TitleMedium
                        font.weight: Font.Bold
                    }
                    AppIconButton {
                        objectName: "decreaseQty"
                        visible: !sheet.state.saved
                        width: TilloraTheme.touchTarget
                        height: TilloraTheme.touchTarget
                        iconName: "minus"
                        toolTip: L10n.t("Giảm")
                        onClicked: sheet.state.decrease()
                    }
                    AppText {
                        objectName: "workingQty"
                        visible: !sheet.state.saved
                        anchors.verticalCenter: parent.verticalCenter
                        width: 32
                        horizontalAlignment: Text.AlignHCenter
                        text: sheet.state.quantity
                        textStyle: TilloraTheme.TitleMedium
                        font.weight: Font.Bold
                    }
                    AppIconButton {
                        objectName: "increaseQty"
                        visible: !sheet.state.saved
                        width: TilloraTheme.touchTarget
                        height: TilloraTheme.touchTarget
                        iconName: "add"
                        toolTip: L10n.t("Tăng")
                        onClicked: sheet.state.increase()
                    }
                }
            }

            AppText {
                objectName: "zeroHint"
                width: parent.width
                visible: sheet.state.showZeroHint
                text: L10n.t("Số lượng 0 — đóng bảng này sẽ xoá món khỏi giỏ.")
                textStyle: TilloraTheme.BodySmall
                color: TilloraTheme.stateRed
                wrapMode: Text.Wrap
            }

            Tile {
                objectName: "noteTile"
                iconName: "edit"
                text: L10n.t("Ghi chú món")
                subtitle: sheet.state.noteSubtitle
                onClicked: sheet.state.chooseNote()
            }

            AppText {
                width: parent.width
                visible: sheet.state.saved
                text: L10n.t("Món đã gửi bếp — chỉ đổi được ghi chú. Chỉnh giá thì hủy rồi thêm lại.")
                textStyle: TilloraTheme.BodySmall
                muted: true
                wrapMode: Text.Wrap
            }

            Tile {
                objectName: "priceTile"
                visible: !sheet.state.saved
                iconName: "tag"
                text: L10n.t("Chỉnh giá / giảm giá món")
                subtitle: sheet.state.priceSubtitle
                onClicked: sheet.state.choosePrice()
            }

            Tile {
                objectName: "resetPriceTile"
                visible: !sheet.state.saved && sheet.state.priceOverridden
                iconName: "refresh"
                text: L10n.t("Về giá gốc")
                onClicked: sheet.state.chooseReset()
            }
        }
    }
}
