pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsWarehouse

// "Bảng giá": every book in server order; a built-in one shows "Mặc định", the others can be renamed,
// switched on or off and deleted. One write at a time.
Column {
    id: section
    objectName: "warehousePriceBooks"
    required property WarehouseSettingsPanelState state
    spacing: TilloraTheme.spacingS

    Item {
        width: section.width
        height: Math.max(titleRow.implicitHeight, createButton.implicitHeight)
        Row {
            id: titleRow
            anchors.verticalCenter: parent.verticalCenter
            spacing: TilloraTheme.spacingS
            AppIcon { name: "tag"; size: 18; color: TilloraTheme.primary }
            AppText { text: L10n.t("Bảng giá"); textStyle: TilloraTheme.TitleSmall }
        }
        AppButton {
            id: createButton
            objectName: "priceBookCreate"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            kind: AppButton.Plain
            iconName: "add"
            text: L10n.t("Tạo bảng giá")
            enabled: !section.state.bookBusy
            onClicked: section.state.createPriceBook()
        }
    }
    AppText {
        width: section.width
        text: L10n.t("Chọn bảng giá khi bán / xem trong Kho → Thiết lập giá")
        muted: true
        textStyle: TilloraTheme.BodySmall
        wrapMode: Text.Wrap
    }
    ListView {
        id: list
        objectName: "priceBookList"
        width: section.width
        height: Math.min(contentHeight, 190)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: section.state.priceBooks
        delegate: Item {
            id: line
            required property string bookId
            required property string name
            required property string countText
            required property bool inactive
            required property bool builtin
            objectName: "priceBook_" + line.bookId
            width: list.width
            height: Math.max(TilloraTheme.touchTarget, label.implicitHeight + 8)
            AppText {
                id: label
                anchors.left: parent.left
                anchors.right: controls.left
                anchors.rightMargin: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                text: line.name + line.countText
                muted: line.inactive
                elide: Text.ElideRight
            }
            Row {
                id: controls
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: TilloraTheme.spacingXs
                StaffPill {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: line.builtin
                    text: L10n.t("Mặc định")
                }
                AppIconButton {
                    objectName: "priceBookRename_" + line.bookId
                    visible: !line.builtin
                    iconName: "edit"
                    toolTip: L10n.t("Đổi tên")
                    enabled: !section.state.bookBusy
                    onClicked: section.state.renamePriceBook(line.bookId)
                }
                MenuMiniSwitch {
                    objectName: "priceBookSwitch_" + line.bookId
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !line.builtin
                    value: !line.inactive
                    enabled: !section.state.bookBusy
                    onToggled: section.state.setPriceBookActive(line.bookId, line.inactive)
                }
                AppIconButton {
                    objectName: "priceBookDelete_" + line.bookId
                    visible: !line.builtin
                    iconName: "close"
                    iconColor: TilloraTheme.error
                    toolTip: L10n.t("Xóa bảng giá")
                    enabled: !section.state.bookBusy
                    onClicked: section.state.deletePriceBook(line.bookId)
                }
            }
        }
    }
}
