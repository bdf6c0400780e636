pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Customer

// The customer of a sale: the screen's customers first, a server search as the cashier types, a sale
// to an anonymous consumer, and "Thêm" for a new customer. Enter picks the exact or the only match.
DialogFrame {
    id: dialog
    objectName: "customerPickerDialog"
    required property CustomerPickerDialogState state

    preferredWidth: 560
    dismissOnScrim: true
    onDismissed: dialog.state.cancel()

    Item {
        width: parent.width
        height: Math.max(headerTitle.implicitHeight, addButton.implicitHeight)

        AppText {
            id: headerTitle
            anchors.left: parent.left
            anchors.right: headerActions.left
            anchors.rightMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Chọn khách hàng")
            textStyle: TilloraTheme.TitleLarge
            elide: Text.ElideRight
        }
        Row {
            id: headerActions
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: TilloraTheme.spacingXs
            AppButton {
                id: addButton
                objectName: "addCustomerButton"
                kind: AppButton.Outlined
                iconName: "add"
                text: L10n.t("Thêm")
                onClicked: dialog.state.create()
            }
            AppIconButton {
                objectName: "closeButton"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                toolTip: L10n.t("Đóng")
                onClicked: dialog.state.cancel()
            }
        }
    }

    Item {
        width: parent.width
        height: searchField.height

        AppTextField {
            id: searchField
            objectName: "customerSearch"
            width: parent.width
            iconName: "search"
            placeholderText: L10n.t("Tìm mã, tên, SĐT, MST...")
            input.rightPadding: TilloraTheme.fieldPaddingH + TilloraTheme.iconSize + TilloraTheme.spacingS
            onTextChanged: dialog.state.query = searchField.text
            onAccepted: dialog.state.submit()
            Component.onCompleted: {
                searchField.text = dialog.state.query
                forceInputFocus()
            }
        }
        AppSpinner {
            objectName: "searchSpinner"
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.fieldPaddingH
            anchors.verticalCenter: parent.verticalCenter
            size: TilloraTheme.iconSize
            visible: dialog.state.searching
        }
    }

    T.AbstractButton {
        id: noCustomerRow
        objectName: "noCustomerRow"
        width: parent.width
        implicitHeight: TilloraTheme.buttonMinHeight
        leftPadding: TilloraTheme.spacingM
        rightPadding: TilloraTheme.spacingM
        hoverEnabled: true
        onClicked: dialog.state.chooseNoCustomer()
        contentItem: Row {
            spacing: TilloraTheme.spacingM
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: TilloraTheme.iconSize
                height: TilloraTheme.iconSize
                AppIcon {
                    anchors.centerIn: parent
                    name: "person"
                    color: TilloraTheme.textMuted
                }
                // Crossed out: nobody in particular.
                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width * 1.2
                    height: 2
                    rotation: -45
                    color: TilloraTheme.textMuted
                }
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("Bán cho người tiêu dùng")
                textStyle: TilloraTheme.BodyLarge
            }
        }
        background: Rectangle {
            radius: TilloraTheme.cardRadius
            color: noCustomerRow.down ? TilloraTheme.pressedTint : noCustomerRow.hovered ? TilloraTheme.hoverTint : TilloraTheme.fieldFill
            border.width: TilloraTheme.cardBorderWidth
            border.color: TilloraTheme.cardBorder
        }
    }

    AppText {
        objectName: "emptyText"
        width: parent.width
        visible: dialog.state.results.count === 0
        topPadding: TilloraTheme.spacingL
        bottomPadding: TilloraTheme.spacingL
        horizontalAlignment: Text.AlignHCenter
        text: dialog.state.emptyText
        muted: true
    }

    ListView {
        id: resultList
        objectName: "customerList"
        width: parent.width
        visible: dialog.state.results.count > 0
        // The dialog stays within 660 high; the list scrolls inside it.
        height: Math.min(contentHeight, 660 - 4 * TilloraTheme.buttonMinHeight - 2 * TilloraTheme.spacingXl)
        clip: true
        spacing: TilloraTheme.spacingS
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.state.results
        delegate: T.AbstractButton {
            id: tile
            required property int index
            required property string title
            required property string subtitle
            required property bool selected
            objectName: "customerTile" + index
            width: ListView.view.width
            implicitHeight: tileColumn.implicitHeight + 2 * TilloraTheme.spacingM
            hoverEnabled: true
            onClicked: dialog.state.choose(tile.index)

            Column {
                id: tileColumn
                anchors.left: parent.left
                anchors.right: checkIcon.left
                anchors.leftMargin: TilloraTheme.spacingL
                anchors.rightMargin: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                spacing: TilloraTheme.spacingXs
                AppText {
                    width: parent.width
                    text: tile.title
                    textStyle: TilloraTheme.TitleSmall
                    font.bold: true
                    elide: Text.ElideRight
                }
                AppText {
                    width: parent.width
                    text: tile.subtitle
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                    elide: Text.ElideRight
                }
            }
            AppIcon {
                id: checkIcon
                objectName: "selectedCheck"
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingL
                anchors.verticalCenter: parent.verticalCenter
                visible: tile.selected
                name: "check"
                color: TilloraTheme.primary
            }
            background: Rectangle {
                radius: TilloraTheme.cardRadius
                color: tile.selected ? TilloraTheme.primaryContainer
                                     : tile.down ? TilloraTheme.pressedTint : tile.hovered ? TilloraTheme.hoverTint : TilloraTheme.surface
                border.width: tile.selected ? TilloraTheme.fieldBorderWidth + 1 : TilloraTheme.cardBorderWidth
                border.color: tile.selected ? TilloraTheme.primary : TilloraTheme.cardBorder
            }
        }
    }
}
