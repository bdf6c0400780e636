pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Dialogs
import Tillora.Screens.MenuItemForm

// "Nhóm món đi kèm (combo/Set)": one card per group, keyed by the group's key, so removing a card in
// the middle leaves what was typed in the others; each choice links a dish of the menu.
Column {
    id: editor
    required property MenuItemFormState state
    spacing: TilloraTheme.spacingS

    AppText {
        text: L10n.t("Nhóm món đi kèm (combo/Set)")
        textStyle: TilloraTheme.TitleSmall
        font.weight: Font.Bold
    }
    AppText {
        width: parent.width
        text: L10n.t("Khách chọn khi đặt ở Self-Order. Mỗi lựa chọn phải link 1 món có sẵn trong thực đơn — khi đặt, món đó tách thành dòng riêng, tự vào đúng máy in trạm của nó.")
        textStyle: TilloraTheme.BodySmall
        muted: true
        wrapMode: Text.Wrap
    }
    Repeater {
        model: editor.state.groups
        delegate: Rectangle {
            id: card
            required property MenuOptionGroupRow row
            required property string rowKey
            objectName: "menuGroup_" + rowKey
            width: editor.width
            height: cardColumn.implicitHeight + 2 * TilloraTheme.spacingM
            radius: 10
            color: TilloraTheme.pageBackground
            border.width: 1
            border.color: TilloraTheme.cardBorder

            Column {
                id: cardColumn
                x: TilloraTheme.spacingM
                y: TilloraTheme.spacingM
                width: parent.width - 2 * TilloraTheme.spacingM
                spacing: TilloraTheme.spacingS

                RowLayout {
                    width: parent.width
                    spacing: TilloraTheme.spacingS
                    AppTextField {
                        objectName: "menuGroupName"
                        Layout.fillWidth: true
                        label: L10n.t("Tên nhóm")
                        placeholderText: L10n.t("vd Size, Topping")
                        text: card.row.name
                        onTextChanged: card.row.setName(text)
                    }
                    AppIconButton {
                        objectName: "menuGroupRemove"
                        Layout.alignment: Qt.AlignBottom
                        iconName: "close"
                        iconColor: TilloraTheme.error
                        toolTip: L10n.t("Xóa nhóm")
                        onClicked: editor.state.removeGroup(card.rowKey)
                    }
                }
                RowLayout {
                    width: parent.width
                    spacing: TilloraTheme.spacingS
                    AppText {
                        text: L10n.t("Vị trí")
                        textStyle: TilloraTheme.LabelLarge
                        muted: true
                    }
                    Repeater {
                        model: [{ key: "top", label: "Trên" }, { key: "bottom", label: "Dưới" }]
                        delegate: AppButton {
                            required property var modelData
                            objectName: "menuGroupPosition_" + modelData.key
                            kind: card.row && card.row.position === modelData.key ? AppButton.Filled : AppButton.Outlined
                            text: L10n.t(modelData.label)
                            onClicked: card.row.setPosition(modelData.key)
                        }
                    }
                    Item { Layout.fillWidth: true }
                }
                RowLayout {
                    width: parent.width
                    spacing: TilloraTheme.spacingS
                    AppTextField {
                        objectName: "menuGroupMin"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: L10n.t("Yêu cầu (tối thiểu)")
                        inputMethodHints: Qt.ImhDigitsOnly
                        text: card.row.min
                        onTextChanged: card.row.setMin(text)
                    }
                    AppTextField {
                        objectName: "menuGroupMax"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: L10n.t("Tối đa (0 = không giới hạn)")
                        inputMethodHints: Qt.ImhDigitsOnly
                        text: card.row.max
                        onTextChanged: card.row.setMax(text)
                    }
                }
                Repeater {
                    model: card.row.choices
                    delegate: RowLayout {
                        id: choice
                        required property MenuOptionChoiceRow row
                        required property string rowKey
                        objectName: "menuChoice_" + rowKey
                        width: cardColumn.width
                        spacing: TilloraTheme.spacingS
                        SearchPickField {
                            objectName: "menuChoicePick"
                            visible: !choice.row.keptByName
                            Layout.fillWidth: true
                            state: choice.row.pick
                        }
                        AppText {
                            objectName: "menuChoiceStoredName"
                            visible: choice.row.keptByName
                            Layout.fillWidth: true
                            Layout.minimumHeight: TilloraTheme.buttonMinHeight
                            verticalAlignment: Text.AlignVCenter
                            text: choice.row.name
                            textStyle: TilloraTheme.BodyLarge
                            elide: Text.ElideRight
                        }
                        AppText {
                            objectName: "menuChoicePrice"
                            Layout.preferredWidth: 90
                            horizontalAlignment: Text.AlignRight
                            text: choice.row.linked || choice.row.keptByName ? choice.row.priceText
                                                                             : L10n.t("Chưa chọn món")
                            textStyle: TilloraTheme.BodySmall
                            muted: !choice.row.linked && !choice.row.keptByName
                            elide: Text.ElideRight
                        }
                        AppIconButton {
                            objectName: "menuChoiceRemove"
                            iconName: "close"
                            toolTip: L10n.t("Bỏ lựa chọn")
                            onClicked: editor.state.removeChoice(card.rowKey, choice.rowKey)
                        }
                    }
                }
                AppButton {
                    objectName: "menuChoiceAdd"
                    kind: AppButton.Plain
                    iconName: "add"
                    text: L10n.t("Thêm lựa chọn")
                    onClicked: editor.state.addChoice(card.rowKey)
                }
            }
        }
    }
    AppButton {
        objectName: "menuGroupAdd"
        kind: AppButton.Outlined
        iconName: "add"
        text: L10n.t("Thêm nhóm tùy chọn")
        onClicked: editor.state.addGroup()
    }
}
