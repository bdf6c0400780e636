pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// The menu categories: icon, name and "Ẩn self-order" when the guests' tablet hides it, with edit
// and delete; the icon and name fields and "Thêm" add one. Every change asks for a manager's PIN.
// "Đóng" tells the panel whether anything changed; a click beside it, nothing.
DialogFrame {
    id: dialog
    objectName: "menuCategoriesDialog"
    required property MenuCategoriesDialogState state

    title: L10n.t("Quản lý danh mục")
    preferredWidth: 480
    dismissOnScrim: true
    onDismissed: state.cancel()

    Column {
        width: parent.width
        spacing: TilloraTheme.spacingM

        Rectangle { width: parent.width; height: 1; color: TilloraTheme.cardBorder }
        ListView {
            id: categoryList
            objectName: "menuCategoryList"
            width: parent.width
            height: Math.min(contentHeight, 620 - 220)
            clip: true
            model: dialog.state.categories
            delegate: Item {
                id: entry
                required property var modelData
                objectName: "menuCategory_" + modelData.id
                width: ListView.view.width
                height: 52
                Text {
                    id: iconText
                    width: 36
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: entry.modelData.icon
                    font.pixelSize: TilloraTheme.titleLarge
                    textFormat: Text.PlainText
                }
                Row {
                    x: iconText.width + TilloraTheme.spacingS
                    width: tools.x - x - TilloraTheme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: TilloraTheme.spacingS
                    AppText {
                        width: Math.min(implicitWidth, parent.width - (chip.visible ? chip.width + parent.spacing : 0))
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.name
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }
                    MenuChip {
                        id: chip
                        objectName: "menuCategoryHiddenChip"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: entry.modelData.hidden
                        text: L10n.t("Ẩn self-order")
                    }
                }
                Row {
                    id: tools
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    AppIconButton {
                        objectName: "menuCategoryEdit"
                        iconName: "edit"
                        iconColor: TilloraTheme.primary
                        onClicked: dialog.state.edit(entry.modelData.id)
                    }
                    AppIconButton {
                        objectName: "menuCategoryDelete"
                        iconName: "close"
                        iconColor: TilloraTheme.error
                        onClicked: dialog.state.remove(entry.modelData.id)
                    }
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: TilloraTheme.cardBorder }
        Row {
            width: parent.width
            spacing: TilloraTheme.spacingS
            AppTextField {
                id: iconField
                objectName: "menuCategoryNewIcon"
                width: 56
                anchors.verticalCenter: parent.verticalCenter
                input.horizontalAlignment: TextInput.AlignHCenter
                onTextChanged: dialog.state.editNewIcon(text)
            }
            AppTextField {
                id: nameField
                objectName: "menuCategoryNewName"
                width: parent.width - 56 - addButton.width - 2 * parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: L10n.t("Tên nhóm mới")
                onTextChanged: dialog.state.editNewName(text)
                onAccepted: dialog.state.add()
                Connections {
                    target: dialog.state
                    function onNewNameChanged() {
                        if (nameField.text !== dialog.state.newName)
                            nameField.text = dialog.state.newName
                    }
                }
            }
            AppButton {
                id: addButton
                objectName: "menuCategoryAdd"
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("Thêm")
                onClicked: dialog.state.add()
            }
        }
    }

    actions: [
        AppButton {
            objectName: "menuCategoriesClose"
            kind: AppButton.Plain
            text: L10n.t("Đóng")
            onClicked: dialog.state.close()
        }
    ]
}
