pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Dialogs
import Tillora.Screens.MenuItemForm

// "Công thức trừ kho": one keyed line per ingredient (pick, quantity, remove) and "Thêm nguyên liệu".
Column {
    id: editor
    required property MenuItemFormState state
    spacing: TilloraTheme.spacingS

    AppText {
        text: L10n.t("Công thức trừ kho")
        textStyle: TilloraTheme.TitleSmall
        font.weight: Font.Bold
    }
    Repeater {
        model: editor.state.recipe
        delegate: RowLayout {
            id: line
            required property MenuRecipeRow row
            required property string rowKey
            objectName: "menuRecipe_" + rowKey
            width: editor.width
            spacing: TilloraTheme.spacingS
            SearchPickField {
                objectName: "menuRecipePick"
                Layout.fillWidth: true
                Layout.preferredWidth: 3
                state: line.row.pick
            }
            AppTextField {
                objectName: "menuRecipeQty"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                placeholderText: L10n.t("SL")
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: line.row.qty
                onTextChanged: line.row.setQty(text)
                Component.onCompleted: input.cursorPosition = text.length
            }
            AppIconButton {
                objectName: "menuRecipeRemove"
                iconName: "close"
                iconColor: TilloraTheme.error
                toolTip: L10n.t("Bỏ nguyên liệu")
                onClicked: editor.state.removeRecipeLine(line.rowKey)
            }
        }
    }
    AppButton {
        objectName: "menuRecipeAdd"
        kind: AppButton.Outlined
        iconName: "add"
        text: L10n.t("Thêm nguyên liệu")
        onClicked: editor.state.addRecipeLine()
    }
}
