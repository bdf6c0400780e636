pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.BookMenus

// The page card: "Trang 2/5" with previous, next, add (upload) and remove; the page's section name;
// one chip per page.
AppCard {
    id: card
    objectName: "bookPageCard"
    required property BookMenuPanelState state
    padding: TilloraTheme.spacingM

    Column {
        width: parent.width
        spacing: TilloraTheme.spacingS

        Row {
            width: parent.width
            spacing: TilloraTheme.spacingXs
            AppText {
                objectName: "bookPageTitle"
                width: parent.width - 4 * (TilloraTheme.iconButtonSize + parent.spacing)
                anchors.verticalCenter: parent.verticalCenter
                text: card.state.pageTitle
                textStyle: TilloraTheme.TitleSmall
                elide: Text.ElideRight
            }
            AppIconButton {
                objectName: "bookPagePrevious"
                iconName: "back"
                toolTip: L10n.t("Trang trước")
                enabled: card.state.canGoBack
                onClicked: card.state.previousPage()
            }
            AppIconButton {
                objectName: "bookPageNext"
                iconName: "forward"
                toolTip: L10n.t("Trang sau")
                enabled: card.state.canGoForward
                onClicked: card.state.nextPage()
            }
            AppIconButton {
                objectName: "bookPageAdd"
                iconName: "attach"
                toolTip: L10n.t("Thêm trang")
                enabled: !card.state.busy
                onClicked: card.state.addPage()
            }
            AppIconButton {
                objectName: "bookPageDelete"
                iconName: "close"
                iconColor: TilloraTheme.error
                toolTip: L10n.t("Xóa trang")
                enabled: card.state.pageCount > 0 && !card.state.busy
                onClicked: card.state.deletePage()
            }
        }
        AppTextField {
            id: categoryField
            objectName: "bookPageCategory"
            visible: card.state.pageCount > 0
            width: parent.width
            label: L10n.t("Danh mục của trang")
            placeholderText: L10n.t("VD: Hạt dinh dưỡng")
            enabled: !card.state.busy
            onTextChanged: if (categoryField.input.activeFocus) card.state.setPageCategory(categoryField.text)
            Component.onCompleted: text = card.state.pageCategory
            Connections {
                target: card.state
                function onPageShownChanged() { categoryField.text = card.state.pageCategory }
            }
        }
        AppText {
            visible: card.state.pageCount > 0
            width: parent.width
            text: L10n.t("Để trống nếu trang này không mở đầu mục nào")
            textStyle: TilloraTheme.BodySmall
            muted: true
            wrapMode: Text.Wrap
        }
        Flow {
            objectName: "bookPageChips"
            visible: card.state.pageCount > 0
            width: parent.width
            Repeater {
                model: card.state.pageCount
                // The small chip drawn in a finger-sized cell that takes the press.
                delegate: Item {
                    id: cell
                    required property int index
                    objectName: "bookPageChip_" + index
                    width: Math.max(TilloraTheme.touchTarget, chip.implicitWidth)
                    height: TilloraTheme.touchTarget
                    AppChip {
                        id: chip
                        anchors.centerIn: parent
                        text: String(cell.index + 1)
                        tone: cell.index === card.state.pageNumber ? AppChip.Accent : AppChip.Neutral
                    }
                    TapHandler { onTapped: card.state.choosePage(cell.index) }
                }
            }
        }
        AppText {
            visible: card.state.pageCount === 0
            text: L10n.t("Chưa có trang menu")
            muted: true
        }
    }
}
