pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.BookMenus

// The book card: the kind's switch, the book in work, its name, and the book tools. While a request
// that replaces the document runs, the tools that change it wait.
AppCard {
    id: card
    objectName: "bookCard"
    required property BookMenuPanelState state
    padding: TilloraTheme.spacingM

    Column {
        width: parent.width
        spacing: TilloraTheme.spacingS

        Item {
            width: parent.width
            height: TilloraTheme.buttonMinHeight
            AppText {
                anchors.left: parent.left
                anchors.right: kindSwitch.left
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("Menu quyển tương tác")
                textStyle: TilloraTheme.TitleSmall
                elide: Text.ElideRight
            }
            StaffSwitch {
                id: kindSwitch
                objectName: "bookKindSwitch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                checked: card.state.kindOn
                enabled: !card.state.busy
                onClicked: {
                    const on = checked
                    checked = Qt.binding(() => card.state.kindOn)
                    card.state.setKindOn(on)
                }
            }
        }
        Flow {
            width: parent.width
            spacing: TilloraTheme.spacingS

            StaffChoiceBox {
                objectName: "bookChoice"
                width: Math.min(220, parent.width)
                rows: card.state.bookOptions
                currentIndex: Math.max(0, indexOfValue(card.state.currentBookId))
                enabled: !card.state.busy
                onChosen: (key) => card.state.chooseBook(key)
            }
            AppTextField {
                id: titleField
                objectName: "bookTitleField"
                width: Math.min(210, parent.width)
                placeholderText: L10n.t("Tên quyển")
                enabled: !card.state.busy
                onTextChanged: if (titleField.input.activeFocus) card.state.renameBook(titleField.text)
                Component.onCompleted: text = card.state.bookTitle
                Connections {
                    target: card.state
                    function onBookShownChanged() { titleField.text = card.state.bookTitle }
                }
            }
            AppButton {
                objectName: "bookSave"
                iconName: "check"
                text: L10n.t("Lưu menu quyển")
                busy: card.state.busy
                enabled: !card.state.busy
                onClicked: card.state.save()
            }
            AppButton {
                objectName: "bookNew"
                kind: AppButton.Outlined
                iconName: "add"
                text: L10n.t("Tạo quyển")
                enabled: !card.state.busy
                onClicked: card.state.newBook()
            }
            AppButton {
                objectName: "bookImport"
                kind: AppButton.Outlined
                iconName: "download"
                text: "Import PubHTML5"
                enabled: !card.state.busy
                onClicked: card.state.importPubhtml5()
            }
            AppButton {
                objectName: "bookDelete"
                kind: AppButton.Outlined
                danger: true
                iconName: "close"
                text: L10n.t("Xóa quyển")
                enabled: !card.state.busy
                onClicked: card.state.deleteBook()
            }
        }
    }
}
