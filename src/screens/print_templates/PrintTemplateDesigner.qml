pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.PrintTemplates

// The designer: a card with the top bar (name, print language, the kinds, paper, save status and
// "Lưu"), a divider, then the editor and the preview side by side from 900 wide, or one of them
// with a switch below that.
AppCard {
    id: designer
    objectName: "printTemplateDesigner"
    required property PrintTemplateDesignerState state

    padding: 16
    // The state may go first when the panel reloads.
    onWidthChanged: if (designer.state) designer.state.setWidth(width)
    Component.onCompleted: designer.state.setWidth(width)

    Item {
        id: topBar
        width: parent.width
        height: Math.max(tools.height, saveBox.height)

        Flow {
            id: tools
            width: topBar.width - saveBox.width - 12
            spacing: 10

            AppTextField {
                id: nameField
                objectName: "printTemplateName"
                width: 240
                label: L10n.t("Tên mẫu in")
                text: designer.state.templateName
                onTextChanged: designer.state.setTemplateName(text)
            }
            PrintChoiceBox {
                objectName: "printLanguage"
                width: 180
                label: L10n.t("Ngôn ngữ in trên giấy")
                rows: designer.state.printLanguages
                current: designer.state.printLang
                onChosen: (key) => designer.state.setPrintLang(key)
            }
            Repeater {
                model: designer.state.kinds
                delegate: Item {
                    id: kindSlot
                    required property var modelData
                    width: kindButton.implicitWidth
                    height: nameField.height
                    AppButton {
                        id: kindButton
                        objectName: "printKind_" + kindSlot.modelData.key
                        anchors.bottom: parent.bottom
                        kind: kindSlot.modelData.key === designer.state.kind ? AppButton.Filled : AppButton.Outlined
                        iconName: kindSlot.modelData.icon
                        text: kindSlot.modelData.key === "bill" ? kindSlot.modelData.label : L10n.t(kindSlot.modelData.label)
                        onClicked: designer.state.switchKind(kindSlot.modelData.key)
                    }
                }
            }
            PrintChoiceBox {
                objectName: "printPaper"
                width: 150
                label: L10n.t("Khổ giấy gợi ý")
                rows: designer.state.papers
                current: designer.state.paper
                onChosen: (key) => designer.state.applyPaper(key)
            }
            Item {
                width: tokenInfo.width
                height: nameField.height
                AppIconButton {
                    id: tokenInfo
                    objectName: "printTokenInfo"
                    anchors.bottom: parent.bottom
                    iconName: "info"
                    toolTip: L10n.t("Danh sách dữ liệu (token)")
                    onClicked: designer.state.showTokenList()
                }
            }
        }

        Row {
            id: saveBox
            anchors.right: parent.right
            y: Math.max(0, nameField.height - height)
            spacing: TilloraTheme.spacingM
            AppText {
                objectName: "printSaveStatus"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(160, implicitWidth)
                text: designer.state.saveStatus
                textStyle: TilloraTheme.BodySmall
                muted: true
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppButton {
                objectName: "printSave"
                iconName: "check"
                text: L10n.t("Lưu")
                busy: designer.state.saving
                onClicked: designer.state.save()
            }
        }
    }

    Rectangle {
        id: divider
        y: topBar.height + 12
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }

    Item {
        id: body
        y: divider.y + divider.height + 12
        width: parent.width
        height: parent.height - y

        SegmentedTabs {
            id: paneSwitch
            objectName: "printPaneSwitch"
            visible: !designer.state.wide
            labels: [L10n.t("Chỉnh sửa"), L10n.t("Xem trước")]
            selectedIndex: designer.state.showPreview ? 1 : 0
            onIndexTapped: (index) => designer.state.setShowPreview(index === 1)
        }

        PrintEditorPane {
            objectName: "printEditorPane"
            state: designer.state
            visible: designer.state.wide || !designer.state.showPreview
            y: designer.state.wide ? 0 : paneSwitch.height + 12
            width: designer.state.wide ? (body.width - 12) * 0.6 : body.width
            height: body.height - y
        }
        PrintPreviewPane {
            objectName: "printPreviewPane"
            state: designer.state
            visible: designer.state.wide || designer.state.showPreview
            x: designer.state.wide ? (body.width - 12) * 0.6 + 12 : 0
            y: designer.state.wide ? 0 : paneSwitch.height + 12
            width: designer.state.wide ? (body.width - 12) * 0.4 : body.width
            height: body.height - y
        }
    }
}
